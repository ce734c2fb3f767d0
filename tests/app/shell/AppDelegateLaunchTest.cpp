// The application shell on the fake desktop and Qt's offscreen platform: what the launch
// sequence puts on screen, what it tells the system, and that shutdown undoes it.
#include "app/localization/L10n.h"
#include "app/localization/LanguageController.h"
#include "app/shell/AppDelegate.h"
#include "core/localization/AppLanguage.h"
#include "core/preferences/AppPreferencesDomain.h"
#include "core/preferences/PreferenceNotifications.h"
#include "core/preferences/VindlePreferences.h"
#include "platform/fake/FakeDesktop.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace quillet {
namespace {

// SetUp prepares an in-memory store in Chinese with the guide marked done and builds the delegate
// without launching it, so each test decides when applicationDidFinishLaunching runs.
class AppDelegateLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // install returns the store that was in place before, which TearDown puts back.
        previousStore = AppPreferencesDomain::install(std::make_shared<MemoryPreferenceStore>());
        ASSERT_TRUE(AppPreferencesDomain::defaults().set("language", std::string("zh-Hans")));
        // The language is reloaded before the delegate exists, so the menus are built in zh-Hans
        // from the start.
        LanguageController::shared().reload(true);
        // A returning user: the guide would cover what these tests look at.
        ASSERT_TRUE(AppPreferencesDomain::defaults().set("onboardingCompleted", true));
        delegate = std::make_unique<AppDelegate>(platform, QStringList{QStringLiteral("quillet")});
    }
    void TearDown() override {
        // The delegate is destroyed first, while the store it was built over is still installed.
        delegate.reset();
        AppPreferencesDomain::install(previousStore);
    }

    // Separators are skipped, so indices count only real items: titles[1] is the second item with
    // text.
    QStringList visibleTitles(QMenu& menu) {
        QStringList titles;
        for (QAction* action : menu.actions())
            if (!action->isSeparator())
                titles << action->text();
        return titles;
    }

    // Returns the first action whose text matches exactly, or nullptr if none does.
    QAction* action(QMenu& menu, const QString& title) {
        for (QAction* item : menu.actions())
            if (item->text() == title)
                return item;
        return nullptr;
    }

    // Members initialise in order, so makePlatform sees a built desktop; they are destroyed in
    // reverse, so the delegate goes before the platform and the desktop.
    FakeDesktop desktop;
    Platform platform = desktop.makePlatform();
    std::shared_ptr<PreferenceStore> previousStore;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateLaunchTest, LaunchShowsTheInitialMenuAndAnnouncesTheStart) {
    delegate->applicationDidFinishLaunching();

    QMenu& menu = delegate->statusMenu().menu();
    const QStringList titles = visibleTitles(menu);
    // Checked first, so the indexed reads below stay within the list.
    ASSERT_GE(titles.size(), 4);
    EXPECT_EQ(titles[0], QStringLiteral("Quillet"));
    EXPECT_EQ(titles[1], QStringLiteral("选择窗口即可固定为小窗"));
    EXPECT_EQ(titles.last(), QStringLiteral("退出 Quillet"));
    EXPECT_FALSE(menu.actions().first()->isEnabled()) << "the product line is not a command";
    EXPECT_TRUE(action(menu, QStringLiteral("退出 Quillet"))->isEnabled());
    EXPECT_EQ(action(menu, QStringLiteral("退出 Quillet"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_Q));

    // After one launch, exactly one analytics event is recorded.
    EXPECT_EQ(desktop.analyticsEvents(), std::vector<std::string>{"app_started"});
    EXPECT_EQ(delegate->statusMenu().statusIcon().toolTip(), QStringLiteral("Quillet"));
    EXPECT_FALSE(delegate->statusMenu().statusIcon().icon().isNull());
}

TEST_F(AppDelegateLaunchTest, LaunchingTwiceDoesTheSequenceOnce) {
    auto& center = NotificationCenter::defaultCenter();
    const std::size_t before = center.observerCount(PreferenceNotification::appLanguageDidChange);
    delegate->applicationDidFinishLaunching();
    // The second call must not repeat the sequence: one event, and one language observer added,
    // not two.
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(desktop.analyticsEvents().size(), 1u);
    EXPECT_EQ(center.observerCount(PreferenceNotification::appLanguageDidChange), before + 1);
}

TEST_F(AppDelegateLaunchTest, LanguageChangeRedrawsTheOpenMenuAndTheMainMenu) {
    delegate->applicationDidFinishLaunching();
    // The reload is posted rather than run at once, so processEvents is needed before the menus
    // show the change.
    ASSERT_TRUE(VindlePreferences::setLanguage(AppLanguage::english));
    // The forced reload runs after the current event, as it does in the program.
    QCoreApplication::processEvents();

    // The expected English text comes from L10n and is not written out here; the ASSERT_NE proves
    // that the language really changed.
    const QString quitInEnglish = L10n::text(message("退出 Quillet"));
    ASSERT_NE(quitInEnglish, QStringLiteral("退出 Quillet"));
    const QStringList titles = visibleTitles(delegate->statusMenu().menu());
    EXPECT_EQ(titles[1], L10n::text(message("选择窗口即可固定为小窗")));
    EXPECT_EQ(titles.last(), quitInEnglish);
    EXPECT_EQ(delegate->mainMenu().actions().first()->text(), quitInEnglish);
}

TEST_F(AppDelegateLaunchTest, PlacementSubmenuChecksTheStoredDirectionAndWritesChoices) {
    // The direction is stored before the launch, so the submenu is built with it already checked.
    ASSERT_TRUE(VindlePreferences::setMiniWindowPlacement("左"));
    delegate->applicationDidFinishLaunching();

    QAction* placementItem = action(delegate->statusMenu().menu(), QStringLiteral("小窗展示方向"));
    ASSERT_NE(placementItem, nullptr);
    QMenu* submenu = placementItem->menu();
    ASSERT_NE(submenu, nullptr);
    QStringList checked;
    for (QAction* item : submenu->actions())
        if (item->isChecked())
            checked << item->text();
    EXPECT_EQ(checked, QStringList{L10n::text(std::string_view("左"))});

    int posts = 0;
    auto observation = NotificationCenter::defaultCenter().addObserver(
        PreferenceNotification::miniWindowPlacementDidChange, [&] { ++posts; });
    // Choosing the direction that is already checked still writes and announces it.
    action(*submenu, L10n::text(std::string_view("左")))->trigger();
    // Starting from 左, the next direction is 右, which is the value read back below.
    action(*submenu, L10n::text(message("切换到下一方向")))->trigger();
    observation.reset();

    // Two posts: one for choosing the checked direction again, one for the switch.
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(VindlePreferences::miniWindowPlacement(), "右");
}

TEST_F(AppDelegateLaunchTest, ShutdownRemovesObserversAndHidesTheIcon) {
    auto& center = NotificationCenter::defaultCenter();
    const std::size_t before = center.observerCount(PreferenceNotification::appLanguageDidChange);
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(center.observerCount(PreferenceNotification::appLanguageDidChange), before + 1);

    // Shutdown removes the observer added at launch, bringing the count back to its value before
    // the launch.
    delegate->applicationWillTerminate();
    EXPECT_EQ(center.observerCount(PreferenceNotification::appLanguageDidChange), before);
    EXPECT_FALSE(delegate->statusMenu().statusIcon().isVisible());
    // A language change after shutdown reaches nothing of the delegate.
    center.post(PreferenceNotification::appLanguageDidChange);
}

} // namespace
} // namespace quillet
