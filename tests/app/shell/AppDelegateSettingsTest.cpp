// The settings window as the application reaches it: from the tray menu, from "--settings" at
// start and again while running (one window, raised), and the global shortcuts let go of
// their keys while a shortcut is recorded in it and take them back afterwards.
#include "app/settings/SettingsWindowController.h"
#include "app/settings/ShortcutRecorderView.h"
#include "app/shell/AppDelegate.h"
#include "core/shortcuts/ShortcutRecordingState.h"
#include "tests/app/shell/AppDelegateFixture.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Fixture that can launch the delegate with chosen arguments, and that finds settings windows and
// shortcut recorders by object name.
class AppDelegateSettingsTest : public AppDelegateFixture {
protected:
    // Launching also runs applicationDidFinishLaunching, which is where "--settings" is handled.
    void launchWith(QStringList arguments) {
        delegate = std::make_unique<AppDelegate>(platform, std::move(arguments));
        delegate->applicationDidFinishLaunching();
    }
    // Counts the visible top-level widgets named "settings-window", so a second window would show
    // up as 2.
    static int settingsWindowsShown() {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("settings-window") && widget->isVisible())
                ++count;
        return count;
    }
    // Finds a recorder by "recorder-" plus the command's raw value; it returns null when the
    // settings window has no such view.
    ShortcutRecorderView* recorder(ShortcutCommand command) {
        return delegate->settingsWindow()->window().findChild<ShortcutRecorderView*>(
            QStringLiteral("recorder-") + QString::fromUtf8(rawValue(command).data()));
    }
};

TEST_F(AppDelegateSettingsTest, TheTrayItemOpensTheWindow) {
    launch();
    QAction* item = nullptr;
    for (QAction* action : delegate->statusMenu().menu().actions())
        if (action->objectName() == QLatin1String("settings"))
            item = action;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Settings…"));
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // The settings window is created lazily, so it is null until the tray item is first triggered.
    EXPECT_EQ(delegate->settingsWindow(), nullptr) << "made on first use";
    item->trigger();
    ASSERT_NE(delegate->settingsWindow(), nullptr);
    EXPECT_TRUE(delegate->settingsWindow()->window().isVisible());
    EXPECT_EQ(delegate->settingsWindow()->selectedTab(), SettingsTab::general);
}

TEST_F(AppDelegateSettingsTest, SettingsAtStartOpensOnceAndAgainRaisesTheSameWindow) {
    launchWith({QStringLiteral("quillet"), QStringLiteral("--settings")});
    // The window appears only after launching has returned, so the test waits for it.
    EXPECT_EQ(settingsWindowsShown(), 0) << "shown after the launch has finished";
    ASSERT_TRUE(waitUntil([] { return settingsWindowsShown() == 1; }));
    SettingsWindowController* first = delegate->settingsWindow();
    // Another showSettings call reuses the same controller, and its tab goes back to general.
    first->selectTab(3);
    delegate->showSettings();
    EXPECT_EQ(delegate->settingsWindow(), first);
    EXPECT_EQ(settingsWindowsShown(), 1);
    EXPECT_EQ(first->selectedTab(), SettingsTab::general);
}

// Recording a shortcut unregisters every hot key, and they are registered again when recording
// ends.
TEST_F(AppDelegateSettingsTest, RecordingLetsGoOfEveryHotKeyUntilItEnds) {
    launch();
    const auto grabbed = desktop.keyboard().registeredHotKeys();
    ASSERT_FALSE(grabbed.empty());
    delegate->showSettings(SettingsTab::shortcuts);

    ShortcutRecorderView* view = recorder(ShortcutCommand::locateCursor);
    ASSERT_NE(view, nullptr);
    view->beginRecording();
    EXPECT_TRUE(desktop.keyboard().registeredHotKeys().empty()) << "the recorder sees every key";

    // Super+Alt+K stored: the new keys are grabbed once recording is over.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::MetaModifier | Qt::AltModifier);
    // The key press ends recording. The same number of hot keys comes back, with locateCursor
    // registered under its index plus one as HotKeyId.
    QCoreApplication::sendEvent(view, &press);
    EXPECT_FALSE(ShortcutRecordingState::isRecording());
    const auto after = desktop.keyboard().registeredHotKeys();
    EXPECT_EQ(after.size(), grabbed.size());
    const auto locate =
        after.find(static_cast<HotKeyId>(indexOf(ShortcutCommand::locateCursor) + 1));
    ASSERT_NE(locate, after.end());
    EXPECT_EQ(locate->second.keyCode, 40);

    // Closing the window in the middle of a recording gives the keys back too.
    recorder(ShortcutCommand::pinRegion)->beginRecording();
    EXPECT_TRUE(desktop.keyboard().registeredHotKeys().empty());
    // Closing the window while recording registers the hot keys again as well.
    delegate->settingsWindow()->window().close();
    EXPECT_EQ(desktop.keyboard().registeredHotKeys().size(), grabbed.size());
}

} // namespace
} // namespace quillet
