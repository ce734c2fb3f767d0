// The window of the pin button: an override-redirect window above mini windows and previews
// that takes clicks on the button only (around it they reach the window below) and never the
// focus. It appears with a short fade and pulse, hides at once, or fades out; a generation
// counter lets a show or hide that comes later win over a fade still running. Fades and the
// pulse are skipped while the desktop asks for reduced motion, and without a compositing
// manager, which cannot show a half-transparent window: the window is then cut to the
// button's outline so nothing around it shows black.
#pragma once

#include "app/hovertrigger/TriggerView.h"
#include "platform/Identifiers.h"

#include <QObject>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSizeF>

#include <cstdint>
#include <functional>
#include <memory>

namespace quillet {

class MotionPreference;
class OverlayWindows;

class TriggerPanel : public QObject {
    Q_OBJECT

public:
    static constexpr QSizeF buttonSize{76.8, 51.2};
    // Room around the button for its shadow; clicks there pass through.
    static constexpr int margin = 8;
    static constexpr int showMilliseconds = 140;
    static constexpr int fadeMilliseconds = 300;

    TriggerPanel(OverlayWindows& overlayWindows, MotionPreference* motionPreference,
                 std::function<bool()> compositorRunning);
    ~TriggerPanel() override;

    // Shows the button (refreshing its picture); nothing more when it shows already, unless
    // it is fading out, which this ends.
    void show();
    // Hides it at once, ending a fade or a press.
    void hide();
    // Fades it out; at once with reduced motion or without a compositing manager.
    void fadeOut();

    bool isVisible() const;
    bool isFading() const { return fading; }
    std::uint64_t presentationGeneration() const { return generation; }
    // Moves the window so that the button's top-left corner is at `topLeft` (global
    // coordinates).
    void placeButton(QPointF topLeft);
    // The button's own area, in global coordinates.
    QRectF buttonGeometry() const;
    WindowId windowId() const;
    TriggerView& view() const { return *triggerView; }

    // The button was clicked: pressed and released on it.
    std::function<void()> onClick;
    // A press began on it.
    std::function<void()> onPress;

private:
    bool animates() const;
    bool hasCompositor() const;
    // The button takes input; without a compositor only the button shows.
    void applyShape();

    OverlayWindows& overlays;
    MotionPreference* motion;
    std::function<bool()> compositorRunning;
    std::unique_ptr<TriggerView> triggerView;
    QPointer<QPropertyAnimation> opacityAnimation;
    std::uint64_t generation = 0;
    bool fading = false;
};

} // namespace quillet
