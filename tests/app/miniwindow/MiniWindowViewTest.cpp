// The mini window's views: the picture with its status text, the title rule, and what
// presses, drags and hover turn into.
#include "app/miniwindow/MiniWindowView.h"
#include "app/localization/L10n.h"
#include "app/miniwindow/FrameView.h"
#include "app/miniwindow/PillButton.h"
#include "app/miniwindow/ToolbarButton.h"
#include "core/preferences/PreferenceNotifications.h"
#include "tests/app/catalog/MainThreadWait.h"
#include "tests/app/localization/LocalizationTestSupport.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// A 160 x 90 default has the 16:9 shape of the 320 x 180 view, so the picture fills the view
// without bars.
QImage solid(QRgb colour, QSize size = {160, 90}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(FrameViewTest, StatusTextErrorsAndFrames) {
    test::ScopedPreferences preferences;
    preferences.setLanguage("en");
    FrameView view;
    view.resize(320, 180);
    // The placeholder message is held as a message, not as text, so it can be drawn again when the
    // language changes.
    EXPECT_EQ(view.statusMessage(), message("等待画面…"));
    EXPECT_EQ(view.placeholder().text(), L10n::text(message("等待画面…")));
    EXPECT_FALSE(view.isShowingError());

    view.showImage(solid(qRgb(10, 200, 30)));
    EXPECT_FALSE(view.placeholder().isVisibleTo(&view));
    // Showing a frame hides the placeholder but keeps its message.
    EXPECT_EQ(view.statusMessage(), message("等待画面…")) << "a frame leaves the message alone";

    view.showError(message("捕获停止：%@", "gone"));
    EXPECT_TRUE(view.isShowingError());
    EXPECT_TRUE(view.placeholder().isVisibleTo(&view));
    EXPECT_EQ(view.placeholder().palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(view.hasImage()) << "the error is drawn over the last picture";
    const QImage drawn = view.grab().toImage();
    // The pixel at (5, 90) lies at the left edge, away from the error text, and still has the
    // picture's colour: qRgb(10, 200, 30) is 0x0ac81e.
    EXPECT_EQ(drawn.pixel(5, 90) & 0xffffff, 0x0ac81eu) << "the picture is still drawn";

    // Another language: the same message, drawn again in it.
    preferences.setLanguage("de");
    // After the notification the placeholder redraws the stored error message in German, not the
    // text it last showed.
    NotificationCenter::defaultCenter().post(PreferenceNotification::appLanguageDidChange);
    EXPECT_EQ(view.placeholder().text(), L10n::text(message("捕获停止：%@", "gone")));
    EXPECT_NE(view.placeholder().text().toStdString(), "") << "rendered";

    // A new frame clears the error state and hides the placeholder again.
    view.showImage(solid(qRgb(200, 10, 10)));
    EXPECT_FALSE(view.isShowingError());
    EXPECT_FALSE(view.placeholder().isVisibleTo(&view));
}

TEST(FrameViewTest, ThePictureIsLetterBoxedInItsOwnShape) {
    FrameView view;
    view.resize(400, 100);
    view.showImage(solid(qRgb(255, 255, 255), {200, 100}));
    const QImage drawn = view.grab().toImage();
    // 200 x 100 fitted into 400 x 100 is 200 wide, centred: black bars left and right.
    EXPECT_EQ(drawn.pixel(50, 50) & 0xffffff, 0u);
    EXPECT_EQ(drawn.pixel(200, 50) & 0xffffff, 0xffffffu);
    EXPECT_EQ(drawn.pixel(350, 50) & 0xffffff, 0u);
}

// A one-pixel checkerboard: any second scaling blurs it to grey.
QImage checkerboard(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

// The odd 97 x 55 size makes any rescaling or rounding show up as differing pixels.
TEST(FrameViewTest, AFrameOfTheViewsSizeIsDrawnPixelForPixel) {
    FrameView view;
    view.resize(97, 55);
    // Stops here if the view's pixel box is not its widget size, because the comparison below
    // needs one frame pixel per drawn pixel.
    ASSERT_EQ(view.pixelBox(), (Size{97, 55}));
    const QImage grid = checkerboard({97, 55});
    view.showImage(grid);
    EXPECT_EQ(view.imagePixelRect(), QRect(0, 0, 97, 55));
    const QImage drawn = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(drawn.size(), grid.size());
    int differing = 0;
    for (int y = 0; y < grid.height(); ++y)
        for (int x = 0; x < grid.width(); ++x)
            differing += drawn.pixel(x, y) != grid.pixel(x, y);
    EXPECT_EQ(differing, 0) << "the frame was scaled on its way to the screen";
    // The grab paints once, and that paint must have drawn the frame a single time.
    EXPECT_EQ(view.paintedFrames(), 1u);
}

TEST(FrameViewTest, AFrameOfAnotherSizeIsStretchedOverThePictureUntilTheRightOneComes) {
    FrameView view;
    view.resize(200, 100);
    // The last frame, made for a view half as large.
    view.showImage(solid(qRgb(0, 0, 255), {100, 50}));
    // A 100 x 50 frame has the view's shape, so it is stretched over the whole 200 x 100 rectangle
    // instead of being letter-boxed.
    EXPECT_EQ(view.imagePixelRect(), QRect(0, 0, 200, 100));
    const QImage drawn = view.grab().toImage();
    // Points near two corners and at the centre are all blue, so the frame covers the view edge to
    // edge.
    for (const QPoint at : {QPoint(1, 1), QPoint(100, 50), QPoint(198, 98)})
        EXPECT_EQ(drawn.pixel(at) & 0xffffff, 0x0000ffu) << at.x() << "," << at.y();
}

TEST(FrameViewTest, CornersAreCutAndTheBorderDrawnOverThePicture) {
    FrameView view;
    view.resize(120, 80);
    const QColor border(90, 90, 90);
    // The view is given a shape of 12, the border colour and 1. The picture underneath is a
    // full-size frame, so only the shape changes its pixels.
    view.setShape(12, border, 1);
    view.showImage(solid(qRgb(255, 0, 0), {120, 80}));
    // Cut away: nothing of the picture is left there (transparent in a mini window's store,
    // black in a grab, which has no alpha).
    const QImage drawn = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const QPoint corner : {QPoint(0, 0), QPoint(119, 0), QPoint(0, 79), QPoint(119, 79)})
        EXPECT_EQ(drawn.pixel(corner) & 0xffffff, 0u)
            << "outside the rounded outline at " << corner.x() << "," << corner.y();
    for (const QPoint edge : {QPoint(60, 0), QPoint(60, 79), QPoint(0, 40), QPoint(119, 40)})
        EXPECT_EQ(drawn.pixel(edge), border.rgb()) << "border at " << edge.x() << "," << edge.y();
    // (8, 8) lies inside the rounded corner while (0, 0) is cut away. (1, 40) lies just inside the
    // 1-point border at the left edge.
    for (const QPoint inside : {QPoint(60, 40), QPoint(8, 8), QPoint(111, 71), QPoint(1, 40)})
        EXPECT_EQ(drawn.pixel(inside), qRgb(255, 0, 0)) << inside.x() << "," << inside.y();
    // The same shape again after a resize: the tiles move to the new corners.
    view.resize(60, 40);
    const QImage smaller = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(smaller.pixel(59, 39) & 0xffffff, 0u);
    EXPECT_EQ(smaller.pixel(30, 39), border.rgb());
    EXPECT_EQ(smaller.pixel(30, 20), qRgb(255, 0, 0));
}

TEST(MiniWindowViewTest, PillsShowTheValuesAndTooltipsFollowTheLanguage) {
    test::ScopedPreferences preferences;
    preferences.setLanguage("en");
    MiniWindowView view(new FrameView, "Editor", "");
    // Worked: 389 / 320 = 1.2156, shown with two decimals as 1.22×; 0.86 is shown as 86%, and the
    // frame rate as it is.
    view.updateControls(389.0 / 320, 24, 0.86);
    EXPECT_EQ(view.scaleButton().text().toStdString(), "\u2197 1.22\u00D7");
    EXPECT_EQ(view.frameRateButton().text().toStdString(), "24 fps");
    EXPECT_EQ(view.opacityButton().text().toStdString(), "\u25D0 86%");
    EXPECT_EQ(view.frameRateButton().toolTip(), L10n::text(message("当前小窗帧率")));

    preferences.setLanguage("ja");
    // After the language change the tooltips are rendered again from their messages; the numbers
    // in the pill texts do not change.
    NotificationCenter::defaultCenter().post(PreferenceNotification::appLanguageDidChange);
    EXPECT_EQ(view.frameRateButton().toolTip(), L10n::text(message("当前小窗帧率")));
    EXPECT_EQ(view.scaleButton().toolTip(), L10n::text(message("当前小窗倍率")));
    EXPECT_EQ(view.frameRateButton().text().toStdString(), "24 fps") << "numbers stay";

    QWidget* anchor = nullptr;
    // The opacity pill hands itself to the callback, so a menu can be placed against the pressed
    // button.
    view.onOpacityMenu = [&](QWidget* pressed) { anchor = pressed; };
    QTest::mouseClick(&view.opacityButton(), Qt::LeftButton);
    EXPECT_EQ(anchor, &view.opacityButton());
}

TEST(MiniWindowViewTest, ToolbarPillsKeepTheirWidthAndThoseThatDoNotFitAreLeftOut) {
    MiniWindowView view(new FrameView, "Editor", "Notes");
    view.updateControls(1.2, 30, 1.0);
    view.show();
    view.setToolbarVisible(true);
    const PillButton* pills[] = {&view.scaleButton(), &view.frameRateButton(),
                                 &view.opacityButton()};
    // 0.5x, a little wider, the default width, and 0.5x again: pills go and come back.
    for (int width : {160, 230, 384, 160}) {
        SCOPED_TRACE(width);
        view.resize(width, 180);
        const int trailing = width - MiniWindowView::toolbarTrailingMargin;
        bool leftOut = false;
        int right = 0;
        for (const PillButton* pill : pills) {
            if (!pill->isVisibleTo(&view)) {
                leftOut = true;
                continue;
            }
            // Once a pill is left out, every pill after it must be too: pills drop from the right
            // end first.
            EXPECT_FALSE(leftOut) << "a pill shown after one left out";
            EXPECT_GE(pill->width(), pill->sizeHint().width()) << "squeezed below its text";
            EXPECT_GT(pill->x(), right) << "overlaps what is before it";
            EXPECT_LE(pill->x() + pill->width(), trailing) << "runs past the strip";
            right = pill->x() + pill->width();
        }
        // Only at 160 points does at least one pill drop out; at 230 and 384 all three fit.
        EXPECT_EQ(leftOut, width == 160) << "three pills do not fit 160 points, and fit 230";
    }
    view.resize(384, 216);
    const QWidget* title = nullptr;
    // The title is taken to be the child widget whose left edge lies past the opacity pill's right
    // edge.
    for (const QWidget* child : view.frameRateButton().parentWidget()->findChildren<QWidget*>())
        if (child->geometry().left() > view.opacityButton().geometry().right())
            title = child;
    ASSERT_NE(title, nullptr);
    // The title starts titleGap after the last pill and ends at the trailing margin, taking all
    // the strip that remains.
    EXPECT_EQ(title->x(),
              view.opacityButton().x() + view.opacityButton().width() + MiniWindowView::titleGap);
    EXPECT_EQ(title->x() + title->width(), 384 - MiniWindowView::toolbarTrailingMargin);
}

TEST(MiniWindowViewTest, TitleRule) {
    EXPECT_EQ(MiniWindowView::titleText("Editor", "").toStdString(), "Editor");
    EXPECT_EQ(MiniWindowView::titleText("Editor", "Notes").toStdString(), "Editor \u00B7 Notes");
}

class MiniWindowViewPointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The view fills a frameless 320 x 180 panel at (200, 200), so a global point is the local
        // point plus (200, 200). Dragging moves the panel, and every callback only counts.
        view = new MiniWindowView(new FrameView, "Editor", "Notes");
        panel.setWindowFlags(Qt::FramelessWindowHint);
        view->setParent(&panel);
        panel.setGeometry(200, 200, 320, 180);
        view->setGeometry(0, 0, 320, 180);
        panel.show();
        view->onSingleClick = [this] { ++singleClicks; };
        view->onDoubleClick = [this] { ++doubleClicks; };
        view->onDragEnded = [this] { ++dragsEnded; };
        view->onClose = [this] { ++closes; };
        view->onHoverChanged = [this](bool hovering) { hovers.push_back(hovering); };
    }

    // A left-button event at a global position.
    void send(QEvent::Type type, QPoint global) {
        // Press, double-click and move events carry the left button as held, while a release holds
        // nothing. A move names no button, and every other event names the left one.
        const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
        const Qt::MouseButtons held =
            press || type == QEvent::MouseMove ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, QPointF(view->mapFromGlobal(global)), QPointF(global),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          Qt::NoModifier);
        // Events go straight to the view, so tests need no real pointer and cannot be disturbed by
        // one.
        QApplication::sendEvent(view, &event);
    }
    void click(QPoint global) {
        send(QEvent::MouseButtonPress, global);
        send(QEvent::MouseButtonRelease, global);
    }
    static int doubleClickInterval() {
        return QGuiApplication::styleHints()->mouseDoubleClickInterval();
    }

    QWidget panel;
    MiniWindowView* view = nullptr;
    int singleClicks = 0;
    int doubleClicks = 0;
    int dragsEnded = 0;
    int closes = 0;
    std::vector<bool> hovers;
};

// (360, 290) is local (160, 90), the middle, away from every resize band. The release reports a
// finished drag even for a plain click.
TEST_F(MiniWindowViewPointerTest, OneClickIsASingleClickOnceTheDoubleClickIntervalPassed) {
    click({360, 290});
    EXPECT_EQ(dragsEnded, 1);
    EXPECT_EQ(singleClicks, 0) << "not before the double-click interval";
    EXPECT_TRUE(view->hasPendingSingleClick());
    // The single click is delayed until the double-click interval has passed, so the test waits
    // for it instead of checking at once.
    ASSERT_TRUE(waitUntil([&] { return singleClicks == 1; }));
    EXPECT_EQ(doubleClicks, 0);
    EXPECT_FALSE(view->hasPendingSingleClick());
}

TEST_F(MiniWindowViewPointerTest, TwoQuickClicksAreOneDoubleClickAndNoSingleClick) {
    click({360, 290});
    // Qt reports a second quick press as a double-click event. It cancels the pending single
    // click, so nothing else must fire within the waits below.
    send(QEvent::MouseButtonDblClick, {360, 290});
    send(QEvent::MouseButtonRelease, {360, 290});
    // Waiting twice the interval gives a wrongly pending single click time to fire before it is
    // counted.
    QTest::qWait(doubleClickInterval() * 2);
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(singleClicks, 0);
}

TEST_F(MiniWindowViewPointerTest, APressThatMovesThePanelIsADragNotAClick) {
    send(QEvent::MouseButtonPress, {360, 290});
    send(QEvent::MouseMove, {361, 290});
    // A 1-point move stays below the 4-point threshold; the next move of (50, 30) shifts the panel
    // by exactly that much.
    EXPECT_EQ(panel.pos(), QPoint(200, 200)) << "jitter below 4 points leaves the panel";
    send(QEvent::MouseMove, {410, 320});
    EXPECT_EQ(panel.pos(), QPoint(250, 230));
    send(QEvent::MouseButtonRelease, {410, 320});
    EXPECT_EQ(dragsEnded, 1);
    QTest::qWait(doubleClickInterval() * 2);
    EXPECT_EQ(singleClicks, 0);

    // A 3-point slip with no motion of the panel is still a click.
    send(QEvent::MouseButtonPress, {300, 300});
    send(QEvent::MouseMove, {303, 300});
    send(QEvent::MouseButtonRelease, {303, 300});
    EXPECT_EQ(panel.pos(), QPoint(250, 230));
    ASSERT_TRUE(waitUntil([&] { return singleClicks == 1; }));
}

TEST_F(MiniWindowViewPointerTest, EdgesAndCornersResizeAndTheRestMoves) {
    using Handle = MiniWindowSizing::ResizeHandle;
    std::optional<Handle> asked;
    QPoint delta;
    view->frameForResize = [&](Handle handle, const QRect& start, QPoint moved) {
        asked = handle;
        delta = moved;
        // The stub grows the width by the horizontal move and keeps 16:9: a move of 32 gives 352 x
        // (180 + 32 × 9 / 16) = 352 x 198.
        return QRect(start.topLeft(), start.size() + QSize(moved.x(), moved.x() * 9 / 16));
    };
    // Where the press is, from the top-left corner of the 320 x 180 panel at (200, 200).
    const struct {
        const char* name;
        QPoint at;
        std::optional<Handle> handle;
    } cases[] = {
        {"bottom-right corner", {318, 178}, Handle::bottomRight},
        {"top-left corner", {2, 2}, Handle::topLeft},
        {"a corner reaches 14 points along its edges", {13, 167}, Handle::bottomLeft},
        {"right edge", {318, 90}, Handle::right},
        {"left edge", {1, 90}, Handle::left},
        {"top edge", {160, 3}, Handle::top},
        {"bottom edge", {160, 177}, Handle::bottom},
        {"just inside the bottom edge", {160, 172}, std::nullopt},
        {"the middle", {160, 90}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The geometry is reset for each case, because the previous case has moved or resized the
        // panel.
        panel.setGeometry(200, 200, 320, 180);
        asked.reset();
        const QPoint from = QPoint(200, 200) + c.at;
        send(QEvent::MouseButtonPress, from);
        send(QEvent::MouseMove, from + QPoint(32, 5));
        send(QEvent::MouseButtonRelease, from + QPoint(32, 5));
        EXPECT_EQ(asked, c.handle);
        if (c.handle) {
            EXPECT_EQ(delta, QPoint(32, 5));
            EXPECT_EQ(panel.geometry(), QRect(200, 200, 352, 198));
        } else {
            // A move carries the panel by the pointer's (32, 5), from (200, 200) to (232, 205),
            // without changing its size.
            EXPECT_EQ(panel.geometry(), QRect(232, 205, 320, 180)) << "moved, not resized";
        }
    }
    QTest::qWait(doubleClickInterval() * 2);
    // The releases above would each leave a single click pending if a move or resize counted as a
    // click; after the wait, none may have fired.
    EXPECT_EQ(singleClicks, 0) << "a resize or a move is no click";
}

TEST_F(MiniWindowViewPointerTest, HoverShowsTheToolbarAndItsCloseButtonCloses) {
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(210, 210));
    QApplication::sendEvent(view, &enter);
    EXPECT_TRUE(view->isToolbarVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);
    EXPECT_FALSE(view->isToolbarVisible());
    // Entering shows the toolbar and leaving hides it, and each change is reported to
    // onHoverChanged once, in order.
    EXPECT_EQ(hovers, (std::vector<bool>{true, false}));

    // The toolbar is shown again so that its close button can take the click.
    view->setToolbarVisible(true);
    ToolbarButton* close = nullptr;
    // The close button is found by its glyph, the only way the test tells the toolbar buttons
    // apart.
    for (auto* button : view->findChildren<ToolbarButton*>())
        if (button->glyph() == ToolbarButton::Glyph::close)
            close = button;
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    // The click on the close button goes to the button, so the view never sees it as a click on
    // the picture.
    EXPECT_EQ(singleClicks, 0);
}

} // namespace
} // namespace quillet
