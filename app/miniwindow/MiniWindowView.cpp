/*
 * Lays out a mini window's content. The frame view fills it from underneath; a toolbar strip shows
 * only while the pointer is inside; a quiet-reminder badge sits in the centre; a source state mark
 * is placed by its own rule. This view handles every press itself. A left press records where the
 * pointer and window started. Moving past clickSlop drags the window, or resizes it through
 * frameForResize when the press began near an edge. A release that moved nothing reports a single
 * click after the double-click interval, unless a double click comes first. Owners hear of
 * everything through the on… callbacks.
 */
#include "app/miniwindow/MiniWindowView.h"

#include "app/localization/L10n.h"
#include "app/miniwindow/DelayedTask.h"
#include "app/miniwindow/PillButton.h"
#include "app/miniwindow/SourceStateMarkView.h"
#include "app/miniwindow/ToolbarButton.h"
#include "app/quietreminder/QuietReminderBadgeView.h"
#include "core/placement/MiniWindowMenuChoices.h"
#include "core/preferences/PreferenceNotifications.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace quillet {

// The application name and window title, cut in the middle when the strip is too narrow, so
// it gives way before the buttons do.
class TitleLabel : public QWidget {
public:
    // An Ignored horizontal policy and a zero-width size hint let the title shrink to nothing.
    // Because it is transparent to the mouse, a press on the title falls through the strip to the
    // view and drags the window.
    explicit TitleLabel(QWidget* parent) : QWidget(parent) {
        QFont titleFont = font();
        titleFont.setPixelSize(11);
        titleFont.setWeight(QFont::DemiBold);
        setFont(titleFont);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setText(const QString& value) {
        text = value;
        update();
    }
    const QString& value() const { return text; }
    QSize sizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    // The text is elided again on every paint at the current width, so a resize needs no extra
    // step.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(text, Qt::ElideMiddle, width()));
    }

private:
    QString text;
};

namespace {

// The top edge of `area` with rounded corners of radius `r`, from its bottom-left corner up,
// across and down to its bottom-right corner, drawn like the view's rounded outline.
QPainterPath roundedTopEdge(const QRectF& area, double r) {
    QPainterPath path;
    path.moveTo(area.bottomLeft());
    path.lineTo(area.left(), area.top() + r);
    path.arcTo(QRectF(area.left(), area.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(area.right() - r, area.top());
    path.arcTo(QRectF(area.right() - 2 * r, area.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(area.bottomRight());
    return path;
}

// Paints the strip dark and translucent, with the view's rounded top corners, and carries on
// the view's border, which the strip covers.
class ToolbarStrip : public QWidget {
public:
    ToolbarStrip(QWidget* parent, QColor border) : QWidget(parent), border(border) {}

protected:
    // Closing the path fills the bottom edge. The stroke uses an area inset half a pixel on the
    // left, right and top, with the radius cut by the same half pixel. This puts the 1-pixel line
    // on pixel centres inside the strip, in line with the border the picture draws inside its
    // edge. Because the stroke is left open, no line is drawn along the bottom.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double r = MiniWindowView::cornerRadius;
        QPainterPath fill = roundedTopEdge(QRectF(rect()), r);
        fill.closeSubpath();
        painter.fillPath(fill, QColor::fromRgbF(0.12f, 0.12f, 0.12f, 0.88f));
        painter.strokePath(roundedTopEdge(QRectF(rect()).adjusted(0.5, 0.5, -0.5, 0), r - 0.5),
                           QPen(border, 1));
    }

private:
    QColor border;
};

// Opposite corners share a diagonal cursor: top-left and bottom-right use SizeFDiag. A value
// outside the cases gets the arrow.
Qt::CursorShape resizeCursor(MiniWindowSizing::ResizeHandle handle) {
    using Handle = MiniWindowSizing::ResizeHandle;
    switch (handle) {
    case Handle::left:
    case Handle::right:
        return Qt::SizeHorCursor;
    case Handle::top:
    case Handle::bottom:
        return Qt::SizeVerCursor;
    case Handle::topLeft:
    case Handle::bottomRight:
        return Qt::SizeFDiagCursor;
    case Handle::topRight:
    case Handle::bottomLeft:
        return Qt::SizeBDiagCursor;
    }
    return Qt::ArrowCursor;
}

} // namespace

MiniWindowView::MiniWindowView(FrameView* frameView, const QString& appName,
                               const QString& windowTitle, QWidget* parent)
    : QWidget(parent), picture(frameView),
      toolbar(new ToolbarStrip(this, palette().color(QPalette::Mid))),
      closeButton(new ToolbarButton(ToolbarButton::Glyph::close, toolbar)),
      openButton(new ToolbarButton(ToolbarButton::Glyph::openApplication, toolbar)),
      scalePill(new PillButton(toolbar)), frameRatePill(new PillButton(toolbar)),
      opacityPill(new PillButton(toolbar)), titleLabel(new TitleLabel(toolbar)),
      badge(new QuietReminderBadgeView(this)), stateMark(new SourceStateMarkView(this)) {
    // The frame view is created by the caller and is only reparented here, which takes it into
    // this view's ownership.
    picture->setParent(this);
    // Made before this view, it would otherwise be stacked over the badge.
    picture->lower();
    // The border uses the same palette colour as the toolbar strip's stroke, so the outline runs
    // on unbroken under the strip.
    picture->setShape(cornerRadius, palette().color(QPalette::Mid), 1);
    // The picture never takes the pointer: presses and hover belong to this view.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    setMouseTracking(true);

    // The strip stays hidden until the pointer enters.
    toolbar->hide();

    connect(closeButton, &QAbstractButton::clicked, this, [this] {
        if (onClose)
            onClose();
    });
    connect(openButton, &QAbstractButton::clicked, this, [this] {
        if (onOpenOriginal)
            onOpenOriginal();
    });
    // Through the member pointer, the callback is looked up at click time, so onScaleMenu and the
    // others work even when set after construction; the pressed pill is passed as the menu's
    // anchor.
    const auto opensMenu = [this](PillButton* pill,
                                  std::function<void(QWidget*)> MiniWindowView::*callback) {
        connect(pill, &QAbstractButton::clicked, this, [this, pill, callback] {
            if (this->*callback)
                (this->*callback)(pill);
        });
    };
    opensMenu(scalePill, &MiniWindowView::onScaleMenu);
    opensMenu(frameRatePill, &MiniWindowView::onFrameRateMenu);
    opensMenu(opacityPill, &MiniWindowView::onOpacityMenu);

    titleLabel->setText(titleText(appName, windowTitle));
    // Called once here to set the tooltips and accessible names before any language change
    // arrives.
    languageChanged();

    // The QPointer turns a notification that arrives after the view is destroyed into a no-op.
    QPointer<MiniWindowView> self(this);
    languageObserver = NotificationCenter::defaultCenter().addObserver(
        PreferenceNotification::appLanguageDidChange, [self] {
            if (self)
                self->languageChanged();
        });
}

MiniWindowView::~MiniWindowView() = default;

// ("Editor", "") gives "Editor"; ("Editor", "notes.txt") gives "Editor · notes.txt".
QString MiniWindowView::titleText(const QString& appName, const QString& windowTitle) {
    if (windowTitle.isEmpty())
        return appName;
    return appName + QStringLiteral(" \u00B7 ") + windowTitle;
}

void MiniWindowView::refreshTitle(const QString& appName, const QString& windowTitle) {
    titleLabel->setText(titleText(appName, windowTitle));
}

QString MiniWindowView::title() const {
    return titleLabel->value();
}

// New texts change the pills' widths, so the toolbar is laid out again straight away.
void MiniWindowView::updateControls(double scale, int frameRate, double opacity) {
    scalePill->setText(QStringLiteral("\u2197 ") +
                       QString::fromStdString(MiniWindowMenuChoices::scaleLabel(scale)) +
                       QStringLiteral("\u00D7"));
    frameRatePill->setText(QString::number(frameRate) + QStringLiteral(" fps"));
    opacityPill->setText(QStringLiteral("\u25D0 ") +
                         QString::number(MiniWindowMenuChoices::opacityPercent(opacity)) +
                         QStringLiteral("%"));
    layoutToolbar();
}

// Buttons are laid out left to right from the leading margin, centred vertically in the strip;
// trailing is the right-hand limit that nothing may cross.
void MiniWindowView::layoutToolbar() {
    const int trailing = toolbar->width() - toolbarTrailingMargin;
    int x = toolbarLeadingMargin;
    const auto centred = [](int height) { return (toolbarHeight - height) / 2; };
    for (ToolbarButton* button : {closeButton, openButton}) {
        button->move(x, centred(ToolbarButton::height));
        x += ToolbarButton::width + toolbarSpacing;
    }
    // A pill is never squeezed below its text: those that do not fit are left out, the last
    // ones first, and show again once the mini window is wide enough.
    bool fits = true;
    for (PillButton* pill : {scalePill, frameRatePill, opacityPill}) {
        const QSize size = pill->sizeHint();
        fits = fits && x + size.width() <= trailing;
        pill->setVisible(fits);
        if (!fits)
            continue;
        pill->setGeometry(x, centred(size.height()), size.width(), size.height());
        x += size.width() + toolbarSpacing;
    }
    // The title takes what is left, after a slightly wider gap.
    const int titleStart = x - toolbarSpacing + titleGap;
    const int titleHeight = titleLabel->sizeHint().height();
    titleLabel->setGeometry(titleStart, centred(titleHeight), std::max(0, trailing - titleStart),
                            titleHeight);
}

void MiniWindowView::setToolbarVisible(bool visible) {
    toolbar->setVisible(visible);
}

// isVisibleTo answers for the toolbar alone, true or false whether or not the window itself is on
// screen.
bool MiniWindowView::isToolbarVisible() const {
    return toolbar->isVisibleTo(this);
}

// Each tooltip also serves as the button's accessible name. The badge and the state mark translate
// their own texts.
void MiniWindowView::languageChanged() {
    const std::pair<QAbstractButton*, LocalizedMessage> tips[] = {
        {closeButton, message("关闭")},           {openButton, message("打开原应用")},
        {scalePill, message("当前小窗倍率")},     {frameRatePill, message("当前小窗帧率")},
        {opacityPill, message("当前小窗透明度")},
    };
    for (const auto& [button, tip] : tips) {
        button->setToolTip(L10n::text(tip));
        button->setAccessibleName(button->toolTip());
    }
    badge->refreshLanguage();
    stateMark->refreshLanguage();
}

// The picture fills the view, the strip spans its top toolbarHeight pixels, the badge is centred
// at the size it picks for this view, and the state mark goes where its own rule places it.
void MiniWindowView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    picture->setGeometry(rect());
    toolbar->setGeometry(0, 0, width(), toolbarHeight);
    layoutToolbar();
    const QSize badgeSize = QuietReminderBadgeView::sizeIn(size());
    badge->setGeometry((width() - badgeSize.width()) / 2, (height() - badgeSize.height()) / 2,
                       badgeSize.width(), badgeSize.height());
    stateMark->setGeometry(stateMark->placeIn(size()));
}

void MiniWindowView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // The strip is raised above the picture, then the badge above the strip; reversing the two
    // raises would hide the badge.
    toolbar->show();
    toolbar->raise();
    // The badge stays in front of the toolbar.
    badge->raise();
    if (onHoverChanged)
        onHoverChanged(true);
}

void MiniWindowView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    toolbar->hide();
    if (onHoverChanged)
        onHoverChanged(false);
}

// Corners are tested first, with the resizeGrip reach, so a corner wins where two edges meet.
// Edges use resizeBorder and are checked in the order left, right, top, bottom. A point away from
// all of them gets no handle.
std::optional<MiniWindowSizing::ResizeHandle>
MiniWindowView::resizeHandleAt(QPoint position) const {
    using Handle = MiniWindowSizing::ResizeHandle;
    struct Near {
        bool left, right, top, bottom;
    };
    const auto within = [&](int reach) {
        return Near{position.x() < reach, position.x() >= width() - reach, position.y() < reach,
                    position.y() >= height() - reach};
    };
    const Near corner = within(resizeGrip);
    if (corner.top && corner.left)
        return Handle::topLeft;
    if (corner.top && corner.right)
        return Handle::topRight;
    if (corner.bottom && corner.left)
        return Handle::bottomLeft;
    if (corner.bottom && corner.right)
        return Handle::bottomRight;
    const Near edge = within(resizeBorder);
    if (edge.left)
        return Handle::left;
    if (edge.right)
        return Handle::right;
    if (edge.top)
        return Handle::top;
    if (edge.bottom)
        return Handle::bottom;
    return std::nullopt;
}

void MiniWindowView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A handle is recorded only when frameForResize is set, so without it any press can only move
    // the window.
    press = Press{event->globalPosition(), window()->geometry(),
                  frameForResize ? resizeHandleAt(event->position().toPoint()) : std::nullopt,
                  false, false};
}

void MiniWindowView::mouseMoveEvent(QMouseEvent* event) {
    // With no button held, the cursor only shows what a press would do here.
    if (!press) {
        const auto handle = resizeHandleAt(event->position().toPoint());
        if (!handle || !frameForResize)
            unsetCursor();
        else
            setCursor(resizeCursor(*handle));
        return;
    }
    // Moves are measured from the press, not from the last event, so rounding never builds up.
    const QPointF moved = event->globalPosition() - press->pointerStart;
    // Small jitter while clicking leaves the panel where it is.
    if (!press->dragging && std::hypot(moved.x(), moved.y()) < clickSlop)
        return;
    // Once dragging has started it never stops until release, even if the pointer comes back
    // within clickSlop.
    press->dragging = true;
    const QPoint delta = moved.toPoint();
    if (press->handle)
        window()->setGeometry(frameForResize(*press->handle, press->windowStart, delta));
    else
        window()->move(press->windowStart.topLeft() + delta);
}

void MiniWindowView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !press) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The press is cleared before onDragEnded runs, which happens on every left release that had a
    // press, clicks included.
    const Press finished = *press;
    press.reset();
    if (onDragEnded)
        onDragEnded();

    const QPointF moved = event->globalPosition() - finished.pointerStart;
    const QPoint windowMoved = window()->geometry().topLeft() - finished.windowStart.topLeft();
    // A click needs three things: the pointer moved less than clickSlop, the window moved less
    // than clickWindowSlop, and its size is unchanged. A drag that returns the pointer to where it
    // started therefore still counts as a drag.
    const bool isClick = std::hypot(moved.x(), moved.y()) < clickSlop &&
                         std::hypot(windowMoved.x(), windowMoved.y()) < clickWindowSlop &&
                         window()->geometry().size() == finished.windowStart.size();
    // The release of a double click's second press schedules nothing.
    if (isClick && !finished.secondClick)
        scheduleSingleClick();
}

void MiniWindowView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Qt sends the second press of a double click as this event; its release follows.
    press = Press{event->globalPosition(), window()->geometry(), std::nullopt, true, false};
    // Drops the task scheduled by the first click's release.
    pendingSingleClick.reset();
    if (onDoubleClick)
        onDoubleClick();
}

void MiniWindowView::scheduleSingleClick() {
    const std::chrono::milliseconds interval(
        QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // Replacing the pointer drops any task still waiting. The task clears itself before calling
    // onSingleClick, so the callback may schedule another.
    pendingSingleClick = std::make_unique<DelayedTask>(interval, [this] {
        pendingSingleClick.reset();
        if (onSingleClick)
            onSingleClick();
    });
}

} // namespace quillet
