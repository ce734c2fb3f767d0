// The content of the enlarged preview: the picture (a FrameView, pixel for pixel like the mini
// window's) with rounded corners and an accent border. It turns pointer input into callbacks:
// the pointer entering and leaving, a click (a release inside the view), and the wheel, with
// the point it happened at as fractions of the view (x from the left, y from the bottom). The
// picture itself never receives pointer input.
#pragma once

#include "app/miniwindow/FrameView.h"
#include "core/geometry/Point.h"
#include "platform/EventPoster.h"

#include <QWidget>

#include <functional>

namespace quillet {

class InteractivePreviewView : public QWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 16;
    static constexpr double borderWidth = 2;

    explicit InteractivePreviewView(QWidget* parent = nullptr);

    FrameView& frameView() const { return *picture; }

    // `at` = (x, y) in the view, top-left origin, to fractions 0…1 with y from the bottom.
    static Point normalizedPoint(QPointF at, QSizeF size);

    std::function<void(bool)> onHoverChanged;
    std::function<void()> onActivateRequested;
    std::function<void(ScrollDelta, Point)> onScrollRequested;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    FrameView* picture;
};

} // namespace quillet
