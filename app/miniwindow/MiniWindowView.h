// The content of a mini window: the picture (FrameView), the quiet reminder's badge in its
// middle, the source state's mark in its bottom-left corner, and a toolbar strip along the top that
// is shown while the pointer is over the mini window: close, open the original application, the
// scale, frame-rate and opacity pills, and the title. It turns pointer input into callbacks: the
// toolbar's buttons, a single click (once the double-click interval has passed without a second
// click), a double click, and hover. A press that moves the pointer drags the frameless panel; a
// press near an edge or a corner resizes it (the controller says what frame a resize gives, since
// only it knows the source's shape). The view keeps no reference to its controller.
#pragma once

#include "app/miniwindow/FrameView.h"
#include "core/notifications/NotificationCenter.h"
#include "core/placement/MiniWindowSizing.h"

#include <QPointF>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quillet {

class DelayedTask;
class PillButton;
class QuietReminderBadgeView;
class SourceStateMarkView;
class ToolbarButton;
class TitleLabel;

class MiniWindowView : public QWidget {
    Q_OBJECT

public:
    // The strip along the top edge.
    static constexpr int toolbarHeight = 30;
    static constexpr int toolbarLeadingMargin = 6;
    static constexpr int toolbarTrailingMargin = 8;
    static constexpr int toolbarSpacing = 3;
    // Between the last button and the title.
    static constexpr int titleGap = 5;
    static constexpr int cornerRadius = 12;
    // A press this close to a corner resizes from the corner instead of moving ...
    static constexpr int resizeGrip = 14;
    // ... and one this close to an edge, from the edge.
    static constexpr int resizeBorder = 6;
    // A press counts as a click when the pointer moved less than this (points) ...
    static constexpr double clickSlop = 4;
    // ... and the panel moved less than this.
    static constexpr double clickWindowSlop = 1;

    // Takes `frameView` over as its child.
    MiniWindowView(FrameView* frameView, const QString& appName, const QString& windowTitle,
                   QWidget* parent = nullptr);
    ~MiniWindowView() override;

    FrameView& frameView() const { return *picture; }
    // The quiet reminder's badge, centred over the picture; its controller shows it.
    QuietReminderBadgeView& quietBadge() const { return *badge; }
    // The mark over the last picture of a source that is minimised or on another desktop; its
    // controller sets the state.
    SourceStateMarkView& sourceStateMark() const { return *stateMark; }

    // "appName" alone when the title is empty, else "appName · windowTitle".
    static QString titleText(const QString& appName, const QString& windowTitle);
    void refreshTitle(const QString& appName, const QString& windowTitle);
    QString title() const;

    // The scale (panel width / 320), frame rate and opacity shown on the toolbar's pills.
    void updateControls(double scale, int frameRate, double opacity);
    PillButton& scaleButton() const { return *scalePill; }
    PillButton& frameRateButton() const { return *frameRatePill; }
    PillButton& opacityButton() const { return *opacityPill; }

    void setToolbarVisible(bool visible);
    bool isToolbarVisible() const;
    bool hasPendingSingleClick() const { return pendingSingleClick != nullptr; }

    // Tooltips of the toolbar buttons in the current language.
    void languageChanged();

    std::function<void()> onClose;
    std::function<void()> onOpenOriginal;
    // Each with the pill that was pressed, to hang the menu from.
    std::function<void(QWidget* anchor)> onScaleMenu;
    std::function<void(QWidget* anchor)> onFrameRateMenu;
    std::function<void(QWidget* anchor)> onOpacityMenu;
    std::function<void()> onSingleClick;
    std::function<void()> onDoubleClick;
    std::function<void(bool)> onHoverChanged;
    std::function<void()> onDragEnded;
    // The panel's new geometry (Qt global coordinates) while `handle` of `start` is dragged by
    // `delta`.
    std::function<QRect(MiniWindowSizing::ResizeHandle handle, const QRect& start, QPoint delta)>
        frameForResize;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Press {
        QPointF pointerStart;
        QRect windowStart;
        std::optional<MiniWindowSizing::ResizeHandle> handle;
        // The second press of a double click: its release is no click of its own.
        bool secondClick;
        // The pointer has gone far enough for the panel to follow it.
        bool dragging;
    };

    // Left to right: close, open, the pills that fit, then the title up to the trailing edge.
    void layoutToolbar();
    // The edge or corner a press at `position` resizes from, if any.
    std::optional<MiniWindowSizing::ResizeHandle> resizeHandleAt(QPoint position) const;
    void scheduleSingleClick();

    FrameView* picture;
    QWidget* toolbar;
    ToolbarButton* closeButton;
    ToolbarButton* openButton;
    PillButton* scalePill;
    PillButton* frameRatePill;
    PillButton* opacityPill;
    TitleLabel* titleLabel;
    QuietReminderBadgeView* badge;
    SourceStateMarkView* stateMark;
    std::optional<Press> press;
    std::unique_ptr<DelayedTask> pendingSingleClick;
    NotificationCenter::Observation languageObserver;
};

} // namespace quillet
