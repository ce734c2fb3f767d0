// The status menu over the fake desktop: the window list read before every opening, the rows
// with their icons and thumbnails, what a click or the keyboard does on a row, and the texts
// shown instead of the list.
#include "app/localization/L10n.h"
#include "app/localization/LanguageController.h"
#include "app/miniwindow/FloatingWindowController.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "app/statusmenu/StatusMenuController.h"
#include "app/statusmenu/WindowMenuRowView.h"
#include "app/update/WorkspaceURLOpener.h"
#include "core/localization/AppLanguage.h"
#include "core/preferences/VindlePreferences.h"
#include "core/updates/UpdateCoordinator.h"
#include "tests/app/pinning/PinningTestSupport.h"
#include "tests/app/update/UpdateTestSupport.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace quillet {
namespace {

// The viewer's icon colour is an ARGB value; rows that show the icon are checked by their centre
// pixel against it.
constexpr ProcessId viewerPid = 310;
constexpr std::uint32_t viewerIconColour = 0xff00a000;
// Process id 0 is launched below as the Anonymous application, whose windows get no icon lookup.
constexpr ProcessId anonymousPid = 0;

// The menu's items pin through the pin controller and close through the registry, as the
// application connects them.
class StatusMenuTest : public PinningFixture {
protected:
    // The interface runs in zh-Hans, so the expected menu texts below are the Chinese strings;
    // only pin, hasMiniWindows and closeAll are wired to the fixture, and the other actions do
    // nothing.
    void SetUp() override {
        PinningFixture::SetUp();
        preferences.setLanguage("zh-Hans");
        desktop.launchApplication({viewerPid, "Viewer", "org.example.viewer", viewerIconColour});
        // A window that names no process (no _NET_WM_PID on X11).
        desktop.launchApplication({anonymousPid, "Anonymous", std::nullopt, 0xff0000ff});
        statusMenu = std::make_unique<StatusMenuController>(
            pinServices, updates,
            StatusMenuController::Actions{
                .pin = [this](const WindowRecord& window) { pins.pin(window); },
                .hasMiniWindows = [this] { return !registry.empty(); },
                .closeAll = [this] { registry.closeAll(); },
                .changePlacement = [](const std::string&) {},
                .cyclePlacement = [] {},
                .quit = [] {},
                .showAvailableUpdate = [] {},
                .checkForUpdates = [] {},
            });
    }
    // The menu controller is destroyed first, while the pinning fixture it was built with still
    // exists.
    void TearDown() override {
        statusMenu.reset();
        PinningFixture::TearDown();
    }

    // Viewer windows share one frame; the colour is what a capture of the window shows, as the
    // thumbnail test checks.
    WindowId openViewerWindow(std::string title, std::uint32_t colour = 0xffc03020) {
        return desktop.openWindow({.pid = viewerPid,
                                   .frame = {200, 150, 640, 400},
                                   .title = std::move(title),
                                   .colour = colour});
    }
    // `count` windows titled "W01", "W02", ... of one application, listed in that order.
    std::vector<WindowId> openViewerWindows(int count) {
        std::vector<WindowId> ids;
        for (int i = 1; i <= count; ++i)
            ids.push_back(openViewerWindow((i < 10 ? "W0" : "W") + std::to_string(i)));
        return ids;
    }

    // Opens the menu as a click on the icon does and waits for the list.
    void openMenu() {
        // menuNeedsUpdate starts reading the window list; after the loading flag drops, settle
        // lets the work that follows the answer run.
        statusMenu->menuNeedsUpdate();
        ASSERT_TRUE(waitUntil([&] { return !statusMenu->isLoadingWindowList(); }));
        settle();
    }

    // Assumes every QWidgetAction in the menu carries a row, since the cast is static and
    // unchecked.
    static std::vector<WindowMenuRowView*> rows(QMenu& menu) {
        std::vector<WindowMenuRowView*> found;
        for (QAction* action : menu.actions())
            if (auto* item = qobject_cast<QWidgetAction*>(action))
                found.push_back(static_cast<WindowMenuRowView*>(item->defaultWidget()));
        return found;
    }
    // The row's tooltip holds the full application and window title, so titles cut for width still
    // compare whole.
    static QStringList rowTitles(QMenu& menu) {
        QStringList titles;
        for (const WindowMenuRowView* row : rows(menu))
            titles << row->toolTip();
        return titles;
    }
    // The texts of the plain items, separators and rows left out.
    static QStringList itemTitles(QMenu& menu) {
        QStringList titles;
        for (QAction* action : menu.actions())
            if (!action->isSeparator() && !qobject_cast<QWidgetAction*>(action))
                titles << action->text();
        return titles;
    }
    // Searches top-level actions by exact text; items inside submenus are not found.
    static QAction* item(QMenu& menu, const QString& title) {
        for (QAction* action : menu.actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }
    QMenu& menu() { return statusMenu->menu(); }
    // The centre pixel is enough to tell by colour which picture a label shows, the icon or a
    // thumbnail.
    static QColor centreOf(const QLabel* label) {
        const QImage image = label->pixmap().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }

    // Built in order: updateService needs platform.http, and updates needs the service, clock and
    // opener before SetUp hands it to the menu controller.
    UpdateService updateService{*platform.http, test::serviceSettings()};
    test::FixedClock clock;
    WorkspaceURLOpener opener{*platform.workspace};
    UpdateCoordinator updates{updateService, clock, opener};
    std::unique_ptr<StatusMenuController> statusMenu;
};

// Two openings before the answer share one query; meanwhile the second plain item is the loading
// text.
TEST_F(StatusMenuTest, OpeningTwiceQuicklyStartsOneQuery) {
    openViewerWindows(2);
    statusMenu->menuNeedsUpdate();
    statusMenu->menuNeedsUpdate();
    EXPECT_EQ(itemTitles(menu())[1], QStringLiteral("正在读取窗口…"));
    ASSERT_TRUE(waitUntil([&] { return !statusMenu->isLoadingWindowList(); }));
    settle();
    EXPECT_EQ(desktop.callCount("windowServer.shareableWindows"), 1u);
    EXPECT_EQ(itemTitles(menu()).first(), QStringLiteral("选择一个窗口固定"));
    EXPECT_EQ(rows(menu()).size(), 2u);

    // Once the answer is in, the next opening reads the list again.
    openMenu();
    EXPECT_EQ(desktop.callCount("windowServer.shareableWindows"), 2u);
}

// Thumbnails are off, so only layout is checked. Each case destroys every window and opens its
// own, expected in W01, W02 order; the first five show directly and the rest go under a more item
// whose text holds their count, as 20 windows give 5 rows and 15 in the submenu.
TEST_F(StatusMenuTest, FiveRowsDirectlyAndTheRestInTheMoreSubmenu) {
    ASSERT_TRUE(VindlePreferences::setShowMenuThumbnails(false));
    struct Case {
        int windows;
        int directRows;
        QString moreTitle; // empty: no "more" item
        int submenuRows;
    };
    const Case cases[] = {
        {0, 0, {}, 0},
        {5, 5, {}, 0},
        {6, 5, QStringLiteral("更多（1 个窗口）"), 1},
        {20, 5, QStringLiteral("更多（15 个窗口）"), 15},
    };
    for (const Case& c : cases) {
        // Failures name the window count of the case.
        SCOPED_TRACE(c.windows);
        for (const FakeWindow& w : desktop.windows())
            desktop.destroyWindow(w.id);
        openViewerWindows(c.windows);
        openMenu();

        const QStringList titles = itemTitles(menu());
        EXPECT_EQ(titles.first(), QStringLiteral("选择一个窗口固定"));
        // The empty-list text appears only for the case with no windows.
        EXPECT_EQ(titles.contains(QStringLiteral("没有可捕获的窗口")), c.windows == 0);
        EXPECT_EQ(titles.last(), QStringLiteral("退出 Quillet")) << "the footer follows";

        QStringList expected;
        for (int i = 1; i <= c.windows; ++i)
            expected << QStringLiteral("Viewer \u2014 W%1").arg(i, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(rowTitles(menu()), expected.mid(0, c.directRows));

        // Keeps the last action whose text starts with the more prefix.
        QAction* more = nullptr;
        for (QAction* action : menu().actions())
            if (action->text().startsWith(QStringLiteral("更多")))
                more = action;
        if (c.moreTitle.isEmpty()) {
            EXPECT_EQ(more, nullptr);
            continue;
        }
        ASSERT_NE(more, nullptr);
        EXPECT_EQ(more->text(), c.moreTitle);
        EXPECT_TRUE(more->isEnabled());
        ASSERT_NE(more->menu(), nullptr);
        EXPECT_EQ(more->menu()->windowTitle(), QStringLiteral("更多"));
        EXPECT_EQ(rowTitles(*more->menu()), expected.mid(c.directRows));
        // The submenu holds nothing but rows, so its action count equals its row count.
        EXPECT_EQ(more->menu()->actions().size(), c.submenuRows);
    }
}

// With thumbnails off no capture is made, and every row, including the two under more, shows the
// 30 by 30 icon.
TEST_F(StatusMenuTest, WithoutThumbnailsEveryRowShowsTheIconAndNothingIsCaptured) {
    ASSERT_TRUE(VindlePreferences::setShowMenuThumbnails(false));
    openViewerWindows(7);
    openMenu();
    EXPECT_EQ(desktop.callCount("capture.thumbnail"), 0u);
    auto all = rows(menu());
    // Rows from every submenu that holds any are added to the direct ones.
    for (QAction* action : menu().actions())
        if (action->menu() && !rows(*action->menu()).empty())
            std::ranges::copy(rows(*action->menu()), std::back_inserter(all));
    ASSERT_EQ(all.size(), 7u);
    for (WindowMenuRowView* row : all) {
        EXPECT_FALSE(row->hasThumbnail());
        // 39,15 centres the 30 by 30 icon in the 84 by 46 thumbnail slot at 12,7: 12 + (84 − 30) /
        // 2 = 39 and 7 + (46 − 30) / 2 = 15.
        EXPECT_EQ(row->thumbnailView()->geometry(), QRect(39, 15, 30, 30));
        EXPECT_EQ(centreOf(row->thumbnailView()).rgb(), QColor::fromRgba(viewerIconColour).rgb());
    }
    // One icon read for the application's first window, at 30 points in pixels.
    EXPECT_EQ(desktop.callCount("windowServer.windowIcons"), 1u);
    const auto calls = desktop.calls();
    EXPECT_NE(std::ranges::find(calls, "windowServer.windowIcons 1 30"), calls.end());
}

TEST_F(StatusMenuTest, ThumbnailsReplaceTheIconOnceTheyArrive) {
    const WindowId id = openViewerWindow("Shown", 0xff2080e0);
    desktop.clearCalls();
    openMenu();
    const auto calls = desktop.calls();
    EXPECT_EQ(desktop.callCount("capture.thumbnail"), 1u);
    EXPECT_NE(std::ranges::find(calls, "capture.thumbnail " + std::to_string(id) + " 192x120"),
              calls.end())
        << "96 x 60 points, taken at twice that";

    const auto shown = rows(menu());
    ASSERT_EQ(shown.size(), 1u);
    WindowMenuRowView* row = shown.front();
    ASSERT_TRUE(waitUntil([&] { return row->hasThumbnail(); }));
    // The slot runs from 12 to 96 and the title starts 12 later, at 108; the 17-point pin icon
    // sits at 21, (60 − 17) / 2 rounded down, leaving 13 to the row's right edge at 450, and the
    // title ends 14 before it, at 406.
    EXPECT_EQ(row->size(), QSize(450, 60));
    EXPECT_EQ(row->thumbnailView()->geometry(), QRect(12, 7, 84, 46));
    EXPECT_EQ(row->pinIcon()->geometry(), QRect(420, 21, 17, 17));
    EXPECT_EQ(row->titleLabel()->geometry().left(), 108);
    EXPECT_EQ(row->titleLabel()->geometry().right() + 1, 420 - 14);
    // The centre now has the window's own colour, not the viewer's icon colour.
    EXPECT_EQ(centreOf(row->thumbnailView()).rgb(), QColor(0x20, 0x80, 0xe0).rgb());
    EXPECT_EQ(row->pinIcon()->accessibleName(), QStringLiteral("固定为小窗"));
}

// Eight windows: the five direct rows are captured on opening, and the three under more wait until
// their submenu is shown.
TEST_F(StatusMenuTest, RowsUnderMoreAskForThumbnailsOnlyOnceTheSubmenuOpens) {
    const std::vector<WindowId> ids = openViewerWindows(8);
    desktop.clearCalls();
    openMenu();
    EXPECT_EQ(desktop.callCount("capture.thumbnail"), 5u) << "only the rows shown directly";

    QMenu* more = nullptr;
    for (QAction* action : menu().actions())
        if (action->text().startsWith(QStringLiteral("更多")))
            more = action->menu();
    ASSERT_NE(more, nullptr);
    const auto hidden = rows(*more);
    ASSERT_EQ(hidden.size(), 3u);
    EXPECT_FALSE(hidden.front()->hasThumbnail());

    // Showing the submenu asks for the remaining three, the last window among them, bringing the
    // count to 8.
    more->popup(QPoint(0, 0));
    settle();
    EXPECT_EQ(desktop.callCount("capture.thumbnail"), 8u);
    const auto calls = desktop.calls();
    EXPECT_NE(std::ranges::find(calls, "capture.thumbnail " + std::to_string(ids[7]) + " 192x120"),
              calls.end());
    ASSERT_TRUE(waitUntil([&] {
        return std::ranges::all_of(hidden, [](auto* row) { return row->hasThumbnail(); });
    }));

    // Opening the submenu again asks nothing more.
    more->hide();
    more->popup(QPoint(0, 0));
    settle();
    EXPECT_EQ(desktop.callCount("capture.thumbnail"), 8u);
    more->hide();
}

// The 200-character title is longer than the row; the short title comes first in the list here, so
// shown[1] is the long one.
TEST_F(StatusMenuTest, ALongTitleIsShortenedAndTheWholeTitleIsTheTooltip) {
    const std::string title(200, 'x');
    openViewerWindow(title);
    openViewerWindow("Short");
    openMenu();
    const auto shown = rows(menu());
    ASSERT_EQ(shown.size(), 2u);
    const QString full = QStringLiteral("Viewer \u2014 ") + QString::fromStdString(title);
    EXPECT_EQ(shown[1]->toolTip(), full);
    EXPECT_EQ(shown[1]->titleLabel()->toolTip(), full);
    // The visible text ends with U+2026, the ellipsis, and its measured width fits inside the
    // label.
    EXPECT_TRUE(shown[1]->visibleTitle().endsWith(QChar(0x2026))) << "cut at the end";
    EXPECT_LE(shown[1]->titleLabel()->fontMetrics().horizontalAdvance(shown[1]->visibleTitle()),
              shown[1]->titleLabel()->width());
    EXPECT_EQ(shown[0]->visibleTitle(), QStringLiteral("Viewer \u2014 Short"));
}

// A capture failing with notFound leaves the row with its icon in the icon's place; qWait gives
// the failing answer time to come back before the check.
TEST_F(StatusMenuTest, AFailedOrLateThumbnailLeavesTheRowAsItIs) {
    openViewerWindow("Shown");
    desktop.failCalls(FakeCall::captureThumbnail, Error{ErrorCode::notFound, "gone"});
    openMenu();
    QTest::qWait(20);
    settle();
    ASSERT_EQ(rows(menu()).size(), 1u);
    EXPECT_FALSE(rows(menu()).front()->hasThumbnail());
    EXPECT_EQ(rows(menu()).front()->thumbnailView()->geometry(), QRect(39, 15, 30, 30));

    // Answers for rows of a menu that was drawn again meanwhile go nowhere.
    desktop.failCalls(FakeCall::captureThumbnail, std::nullopt);
    openMenu();
    // Captures work again, but renderInitialMenu replaces the rows right after they were drawn,
    // before their captures can answer.
    statusMenu->renderInitialMenu(message("正在读取窗口…"));
    settle();
    EXPECT_TRUE(rows(menu()).empty());
}

// Anonymous has no process to ask, the Editor has no icon, and Viewer has one, so only the last
// row gets a pixmap.
TEST_F(StatusMenuTest, IconsComeFromTheOwnerAndAWindowWithoutProcessHasNone) {
    ASSERT_TRUE(VindlePreferences::setShowMenuThumbnails(false));
    desktop.openWindow({.pid = anonymousPid, .frame = {0, 0, 400, 300}, .title = "Nobody's"});
    openWindow(); // the editor: running, but without an icon
    openViewerWindow("Shown");
    openMenu();

    const auto shown = rows(menu());
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(rowTitles(menu()), (QStringList{QStringLiteral("Anonymous \u2014 Nobody's"),
                                              QStringLiteral("Editor \u2014 Notes"),
                                              QStringLiteral("Viewer \u2014 Shown")}));
    EXPECT_TRUE(shown[0]->thumbnailView()->pixmap().isNull());
    EXPECT_TRUE(shown[1]->thumbnailView()->pixmap().isNull());
    EXPECT_FALSE(shown[2]->thumbnailView()->pixmap().isNull());
    // One read, for the editor's window and the viewer's: no process, no lookup.
    const auto calls = desktop.calls();
    // Counts the exact call text; on failure the streamed size shows how many calls there were.
    EXPECT_EQ(std::ranges::count(calls, "windowServer.windowIcons 2 30"), 1) << calls.size();
    EXPECT_EQ(desktop.callCount("windowServer.windowIcons"), 1u);
}

// A click pins only when press and release both land on the row; the second click, after the mini
// window is hidden, shows the same controller again instead of pinning anew.
TEST_F(StatusMenuTest, ClickingARowPinsItsWindowAndAgainBringsTheSameMiniWindowBack) {
    const WindowId id = openViewerWindow("Shown");
    openMenu();
    menu().popup(QPoint(0, 0));
    WindowMenuRowView* row = rows(menu()).front();

    // Pressed inside, released outside: nothing.
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(200, 30));
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(200, 90));
    EXPECT_TRUE(registry.windowPins().empty());

    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(200, 30));
    EXPECT_FALSE(menu().isVisible()) << "the menu closes";
    ASSERT_EQ(registry.windowPins().size(), 1u);
    FloatingWindowController* first = registry.windowPin(id);
    EXPECT_TRUE(first->panel().isVisible());

    first->hideMiniWindow();
    openMenu();
    menu().popup(QPoint(0, 0));
    QTest::mouseClick(rows(menu()).front(), Qt::LeftButton, {}, QPoint(200, 30));
    ASSERT_EQ(registry.windowPins().size(), 1u);
    EXPECT_EQ(registry.windowPin(id), first);
    EXPECT_TRUE(first->panel().isVisible());
}

// Two Downs reach the second row and Up moves back to the first; Return then pins the highlighted
// row and closes the menu.
TEST_F(StatusMenuTest, ArrowKeysHighlightRowsAndEnterPinsTheSelectedOne) {
    ASSERT_TRUE(VindlePreferences::setShowMenuThumbnails(false));
    const std::vector<WindowId> ids = openViewerWindows(2);
    openMenu();
    menu().popup(QPoint(0, 0));
    // Key clicks are sent only once the menu is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu()));
    const auto shown = rows(menu());

    QTest::keyClick(&menu(), Qt::Key_Down);
    QTest::keyClick(&menu(), Qt::Key_Down);
    EXPECT_FALSE(shown[0]->isHighlighted());
    EXPECT_TRUE(shown[1]->isHighlighted());
    QTest::keyClick(&menu(), Qt::Key_Up);
    EXPECT_TRUE(shown[0]->isHighlighted());
    EXPECT_FALSE(shown[1]->isHighlighted());

    QTest::keyClick(&menu(), Qt::Key_Return);
    EXPECT_FALSE(menu().isVisible());
    ASSERT_EQ(registry.windowPins().size(), 1u);
    EXPECT_TRUE(registry.windowPin(ids[0]) != nullptr);
}

// The menu pops up 200 pixels above the bottom while still loading; when six windows arrive, five
// 60-high rows and a more item make it taller, and it must resize to its size hint and stay within
// the screen's available area.
TEST_F(StatusMenuTest, AnOpenMenuThatGrowsStaysOnItsScreen) {
    ASSERT_TRUE(VindlePreferences::setShowMenuThumbnails(false));
    openViewerWindows(6);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    statusMenu->menuNeedsUpdate();
    menu().popup(QPoint(available.left() + 10, available.bottom() - 200));
    // Measured before the list can arrive.
    const int loadingHeight = menu().height();
    ASSERT_TRUE(waitUntil([&] { return !statusMenu->isLoadingWindowList(); }));
    settle();

    ASSERT_TRUE(menu().isVisible());
    EXPECT_GE(menu().height(), loadingHeight + 5 * 60) << "five rows came in";
    EXPECT_EQ(menu().size(), menu().sizeHint());
    EXPECT_TRUE(available.contains(menu().geometry()))
        << "the menu grew off its screen: " << menu().geometry().y() << "+"
        << menu().geometry().height();
}

// When the list read fails, its error text stands in place of the rows, and the footer stays.
TEST_F(StatusMenuTest, WhatTheMenuSaysInsteadOfTheList) {
    openViewerWindow("Shown");
    desktop.failCalls(FakeCall::windowServerShareableWindows,
                      Error{ErrorCode::unavailable, "no list"});
    openMenu();
    EXPECT_EQ(itemTitles(menu()).first(), QStringLiteral("读取窗口失败：no list"));
    EXPECT_TRUE(rows(menu()).empty());
    EXPECT_EQ(itemTitles(menu()).last(), QStringLiteral("退出 Quillet"));

    desktop.failCalls(FakeCall::windowServerShareableWindows, std::nullopt);
    // No window manager: nothing is wrong with the X server's extensions.
    withoutCapture({{GapCause::windowManager,
                     "",
                     {PlatformService::windowList, PlatformService::windowControl}},
                    {GapCause::xExtension, "XTEST", {PlatformService::eventPoster}}});
    // With a gap in windowList and windowControl the menu reads no list at all, showing a heading
    // and the report's text for that gap only.
    desktop.clearCalls();
    openMenu();
    const QStringList titles = itemTitles(menu());
    ASSERT_GE(titles.size(), 3);
    EXPECT_EQ(titles[1], L10n::text(message("暂时无法选择窗口固定")));
    EXPECT_EQ(titles[2],
              L10n::text(message("没有运行支持 EWMH 的窗口管理器，无法列出、固定或移动其他窗口。")))
        << "what is really missing, from the availability report";
    EXPECT_FALSE(
        titles.contains(L10n::text(message("X 服务器未提供 %@ 扩展，部分功能无法使用。", "XTEST"))))
        << "a gap that does not keep windows from being pinned is left out";
    EXPECT_EQ(desktop.callCount("windowServer.shareableWindows"), 0u) << "nothing is read";

    // The report follows the desktop: read again on the next opening.
    withoutCapture({{GapCause::xExtension, "Composite", {PlatformService::capture}}});
    openMenu();
    EXPECT_EQ(itemTitles(menu())[2],
              L10n::text(message("X 服务器未提供 %@ 扩展，无法捕获窗口画面。", "Composite")));
}

// Close all is judged at each opening through hasMiniWindows: disabled with no mini window,
// enabled after a pin and a reopening; it carries Ctrl+W and sits just before the quit item.
TEST_F(StatusMenuTest, CloseAllIsEnabledOnlyWithAMiniWindow) {
    const WindowId id = openViewerWindow("Shown");
    openMenu();
    QAction* closeAll = item(menu(), QStringLiteral("关闭全部小窗"));
    ASSERT_NE(closeAll, nullptr);
    EXPECT_FALSE(closeAll->isEnabled());
    EXPECT_EQ(closeAll->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    const QStringList titles = itemTitles(menu());
    EXPECT_EQ(titles.indexOf(QStringLiteral("关闭全部小窗")) + 1,
              titles.indexOf(QStringLiteral("退出 Quillet")))
        << "right before quitting";

    pins.pin(record(id));
    openMenu();
    closeAll = item(menu(), QStringLiteral("关闭全部小窗"));
    ASSERT_NE(closeAll, nullptr);
    EXPECT_TRUE(closeAll->isEnabled());
    closeAll->trigger();
    // Triggering it goes to the registry's closeAll, which empties the registry.
    EXPECT_TRUE(registry.all().empty());
}

// Switching the stored language to English redraws the menu from the list it already has; the
// expected texts are L10n::text of the same messages.
TEST_F(StatusMenuTest, ALanguageChangeRedrawsTheListWithoutReadingItAgain) {
    // The application makes the language controller at launch; it turns a stored choice into
    // the change announcement the menu follows.
    LanguageController::shared();
    // Icons only, so what a row shows is the icon it kept.
    ASSERT_TRUE(VindlePreferences::setShowMenuThumbnails(false));
    openViewerWindows(6);
    openMenu();
    desktop.clearCalls();
    ASSERT_TRUE(VindlePreferences::setLanguage(AppLanguage::english));
    // The redraw is waited for rather than assumed to be done when setLanguage returns.
    ASSERT_TRUE(waitUntil(
        [&] { return itemTitles(menu()).first() != QStringLiteral("选择一个窗口固定"); }));

    EXPECT_EQ(itemTitles(menu()).first(), L10n::text(message("选择一个窗口固定")));
    EXPECT_TRUE(itemTitles(menu()).contains(L10n::text(message("更多（%@ 个窗口）", "1"))));
    EXPECT_EQ(rows(menu()).size(), 5u);
    EXPECT_EQ(rows(menu()).front()->pinIcon()->accessibleName(), L10n::text(message("固定为小窗")));
    // The rows keep their icons: nothing is read again, not even an icon.
    EXPECT_EQ(centreOf(rows(menu()).back()->thumbnailView()).rgb(),
              QColor::fromRgba(viewerIconColour).rgb());
    EXPECT_EQ(desktop.callCount("windowServer.shareableWindows"), 0u);
    EXPECT_EQ(desktop.callCount("windowServer.windowIcons"), 0u);
}

// Filling and centring as the checks expect: the fill scale is max(84/300, 46/100) = 0.46, giving
// 138 by 46, and centring crops 27 from each side, so frame x 6, 42 and 78 come from source x of
// about 72, 150 and 228, in the red, green and blue thirds.
TEST(MenuThumbnailImageTest, FillsTheFrameCropsTheOverflowAndDrawsARoundedBorder) {
    // Thirds of red, green and blue, much wider than the frame.
    QImage source(300, 100, QImage::Format_RGB32);
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 100; ++y)
            source.setPixelColor(x, y, x < 100 ? Qt::red : x < 200 ? Qt::green : Qt::blue);
    // Mid gives the border its expected grey; Base is fixed as white.
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Mid, QColor(0x80, 0x80, 0x80));

    // Runs at ratios 1 and 2: the image is 84 by 46 points, twice as many pixels at ratio 2, and
    // `at` turns point positions into pixels.
    for (qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage framed = StatusMenuController::menuThumbnailImage(source, ratio, palette);
        EXPECT_EQ(framed.size(), QSize(84, 46) * ratio);
        EXPECT_EQ(framed.devicePixelRatio(), ratio);
        const auto at = [&](qreal x, qreal y) {
            return framed.pixelColor(int(x * ratio), int(y * ratio));
        };
        // Filled: the picture reaches the top and bottom (fitting would leave bands of white).
        EXPECT_EQ(at(42, 2).rgb(), QColor(Qt::green).rgb());
        EXPECT_EQ(at(42, 44).rgb(), QColor(Qt::green).rgb());
        // Centred: the middle third in the middle, some of each side third at the edges.
        EXPECT_EQ(at(6, 23).rgb(), QColor(Qt::red).rgb());
        EXPECT_EQ(at(78, 23).rgb(), QColor(Qt::blue).rgb());
        EXPECT_EQ(at(0, 0).alpha(), 0) << "the corner is rounded off";
        EXPECT_EQ(at(42, 0).rgb(), QColor(0x80, 0x80, 0x80).rgb()) << "the border";
    }
}

} // namespace
} // namespace quillet
