// The region selection's window: one override-redirect window over every screen. The window
// under the pointer gets a dashed outline; a press on a window selects it and starts a drag at
// once, and the drag frames a rectangle clamped to that window, with its size shown above it.
// A release of at least 80 x 60 hands the rectangle on; a smaller one is dropped and the window
// stays selected. Escape cancels. Each screen shows its own hint at its top.
//
// Everything is in window-server space (the same as the toolkit's global coordinates); each
// window's frame is the one measured when the selection began. With a compositing manager the
// desktop shows through; without one the screen as it was at the start is painted behind.
#pragma once

#include "core/geometry/Point.h"
#include "core/geometry/Rect.h"
#include "core/notifications/NotificationCenter.h"
#include "platform/Identifiers.h"
#include "platform/WindowServer.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace quillet {

class SelectionOverlay : public QWidget {
    Q_OBJECT

public:
    struct Candidate {
        WindowRecord window;
        // The outer frame as measured when the selection began.
        Rect frame;
    };
    struct ScreenArea {
        DisplayId id = 0;
        Rect frame;
    };

    // `bounds` covers every screen; `candidates` front to back; `background` (the screen as
    // it was) is painted behind everything when given.
    SelectionOverlay(Rect bounds, std::vector<ScreenArea> screens,
                     std::vector<Candidate> candidates, std::optional<QImage> background);
    ~SelectionOverlay() override;

    // The pointer moved to `point` while nothing is selected.
    void updateHover(Point point);
    // The first candidate, front to back, whose frame contains `point`.
    const Candidate* windowAt(Point point) const;

    const Candidate* hoveredWindow() const;
    const Candidate* selectedWindow() const;
    // The rectangle being dragged; empty when none.
    Rect selection() const { return selected ? selectionRect : Rect{}; }
    const Rect& bounds() const { return area; }
    const std::vector<ScreenArea>& screenAreas() const { return screens; }
    bool hasBackground() const { return background.has_value(); }
    // The hint shown now, in the current language.
    QString hintText() const;

    std::function<void()> onCancel;
    // A large enough rectangle (window-server space) was framed on `window`.
    std::function<void(const Candidate& window, const Rect& rect)> onSelection;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Point globalPoint(const QMouseEvent& event) const;
    QRectF local(const Rect& r) const;
    void paintWindowOutline(QPainter& painter, const Rect& frame, bool dim);
    void paintSelection(QPainter& painter);
    void paintHints(QPainter& painter);

    Rect area;
    std::vector<ScreenArea> screens;
    std::vector<Candidate> candidates;
    std::optional<QImage> background;
    std::optional<std::size_t> hovered;
    std::optional<std::size_t> selected;
    std::optional<Point> anchor;
    Rect selectionRect;
    // Ends with the overlay.
    NotificationCenter::Observation languageObserver;
};

} // namespace quillet
