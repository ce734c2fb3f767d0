// The pin button's window content: its picture in the stored colour scheme, with a soft
// shadow around it where that can show, a short grow-in pulse when it appears, and a press
// that shrinks it. A click is a press and a release inside the button; a press dragged off and
// released outside does nothing.
#pragma once

#include <QImage>
#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace quillet {

class TriggerView : public QWidget {
    Q_OBJECT

public:
    // `button` is where the button is drawn inside the view; around it only the shadow.
    explicit TriggerView(QRectF button, QWidget* parent = nullptr);

    // Redraws the picture for the stored colour scheme.
    void applyAppearance();
    // The picture grows from 82 % to full size in 0.18 s.
    void pulse();
    // Back to rest: no press, no pulse, full size.
    void resetPresentation();
    void setShadowVisible(bool visible);

    bool isPressing() const { return pressing; }
    // The picture's scale now (pulse and press together).
    qreal currentScale() const;
    const QImage& image() const { return picture; }
    QRectF buttonRect() const { return button; }

    // A press began on the button.
    std::function<void()> onPress;
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QRectF button;
    QImage picture;
    bool pressing = false;
    bool shadow = true;
    qreal pulseScale = 1;
    QVariantAnimation pulseAnimation;
};

} // namespace quillet
