// One flash of the cursor locator: a blue ring in a 92 x 92 override-redirect window centred
// on the pointer. It grows from a quarter of its size to full size in 0.7 s while it fades out
// over 0.9 s. It never takes input: clicks reach whatever is below. Without a compositing
// manager a fade cannot show, so the ring stays opaque and the window is cut to the ring's
// outline at every step; with reduced motion the ring shows still, at full size.
#pragma once

#include <QPainterPath>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace quillet {

class OverlayWindows;

class CursorRingView : public QWidget {
    Q_OBJECT

public:
    static constexpr int size = 92;
    static constexpr qreal inset = 8;
    static constexpr qreal lineWidth = 5;
    static constexpr int scaleMilliseconds = 700;
    static constexpr int fadeMilliseconds = 900;
    static constexpr qreal startScale = 0.25;

    // `fades`: a compositing manager can show the fade; `animates`: motion is not reduced.
    CursorRingView(OverlayWindows& overlayWindows, bool fades, bool animates);

    // Shows the ring and starts its animations.
    void start();

    qreal ringScale() const;
    qreal ringOpacity() const;
    // The ring's colour, the brand blue.
    static QColor ringColour();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The ring's stroke at its present scale, in window coordinates.
    QPainterPath ringOutline() const;
    // Without a compositing manager only the ring itself shows.
    void applyVisibleArea();

    OverlayWindows& overlays;
    bool fades;
    bool animates;
    // Milliseconds since start.
    int elapsed = 0;
    QVariantAnimation clock;
};

} // namespace quillet
