// The global shortcuts as the running application has them: a key pressed while another
// program is in front reaches the same action the tray and the command line run, shutdown
// gives every key back, and a desktop without hot keys or a key monitor still runs Quillet.
#include "app/miniwindow/MiniWindowPanel.h"
#include "app/shell/AppDelegate.h"
#include "core/shortcuts/KeyModifiers.h"
#include "core/shortcuts/ShortcutCommand.h"
#include "core/shortcuts/ShortcutPreferences.h"
#include "tests/app/shell/AppDelegateFixture.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace quillet {
namespace {

constexpr ModifierFlags hideModifiers = modifier::control | modifier::option | modifier::shift;

class AppDelegateShortcutTest : public AppDelegateFixture {
protected:
    FakeKeyboard& keys() { return desktop.keyboard(); }
    // A press and release of a command's default keys.
    void tap(ShortcutCommand command) {
        const ShortcutBinding binding = defaultBinding(command);
        const auto modifiers = static_cast<ModifierFlags>(binding.modifiersRaw);
        keys().pressKey(*binding.keyCode, modifiers);
        keys().releaseKey(*binding.keyCode, modifiers);
    }

    // Closed panels go only after the event that closed them, so only shown ones count.
    static int visibleMiniWindows() {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<MiniWindowPanel*>(widget) && widget->isVisible())
                ++count;
        return count;
    }
};

TEST_F(AppDelegateShortcutTest, ShortcutsRunTheActionsOfTheTrayAndCommandLine) {
    ASSERT_TRUE(ShortcutPreferences::assign({std::nullopt, hideModifiers, "Ctrl+Alt+Shift"},
                                            ShortcutCommand::temporaryHide));
    launch();
    openWindow();

    tap(ShortcutCommand::pinFrontmost);
    ASSERT_TRUE(waitUntil([] { return visibleMiniWindows() == 1; })) << "no mini window";

    // Temporary hide: down hides, up shows, as the key monitor reports the modifiers.
    keys().changeModifiers(modifier::control | modifier::option);
    EXPECT_EQ(visibleMiniWindows(), 1) << "two of the three modifiers are not the binding";
    keys().changeModifiers(hideModifiers);
    EXPECT_EQ(visibleMiniWindows(), 0);
    keys().changeModifiers(modifier::control);
    EXPECT_EQ(visibleMiniWindows(), 1);

    tap(ShortcutCommand::togglePanels);
    EXPECT_EQ(visibleMiniWindows(), 0);
    tap(ShortcutCommand::togglePanels);
    EXPECT_EQ(visibleMiniWindows(), 1);

    tap(ShortcutCommand::closePanels);
    settle();
    EXPECT_EQ(visibleMiniWindows(), 0);
    EXPECT_TRUE(desktop.capture().runningStreams().empty()) << "closed, not hidden";
}

TEST_F(AppDelegateShortcutTest, ShutdownGivesBackEveryKey) {
    launch();
    // Every default with a main key is grabbed; fn alone cannot be.
    EXPECT_EQ(keys().registeredHotKeys().size(), allShortcutCommands.size() - 1);
    EXPECT_EQ(keys().monitorCount(), 1u);

    openWindow();
    tap(ShortcutCommand::pinFrontmost);
    ASSERT_TRUE(waitUntil([] { return visibleMiniWindows() == 1; }));

    delegate->applicationWillTerminate();
    EXPECT_TRUE(keys().registeredHotKeys().empty());
    EXPECT_EQ(keys().monitorCount(), 0u);

    // A press after shutdown reaches nothing: no mini window comes back.
    tap(ShortcutCommand::pinFrontmost);
    settle();
    EXPECT_EQ(visibleMiniWindows(), 0);
}

TEST_F(AppDelegateShortcutTest, WithoutOneOfTheKeyServicesTheOtherStillWorks) {
    ASSERT_TRUE(ShortcutPreferences::assign({std::nullopt, hideModifiers, "Ctrl+Alt+Shift"},
                                            ShortcutCommand::temporaryHide));
    const WindowId window = openWindow();
    ASSERT_TRUE(delegate == nullptr);
    platform.keyMonitor.reset();
    launch();
    EXPECT_EQ(keys().monitorCount(), 0u);
    tap(ShortcutCommand::pinFrontmost);
    ASSERT_TRUE(waitUntil([] { return visibleMiniWindows() == 1; })) << "hot keys alone pin";
    keys().changeModifiers(hideModifiers);
    EXPECT_EQ(visibleMiniWindows(), 1) << "modifiers alone need the key monitor";
    keys().changeModifiers(0);
    delegate.reset();

    platform = desktop.makePlatform();
    platform.hotKeys.reset();
    launch();
    EXPECT_TRUE(keys().registeredHotKeys().empty());
    tap(ShortcutCommand::pinFrontmost);
    settle();
    EXPECT_EQ(visibleMiniWindows(), 0) << "no hot keys: the key does nothing";
    // The command line's way still pins, and the key monitor still sees the modifiers.
    delegate->pinWindow(window);
    ASSERT_TRUE(waitUntil([] { return visibleMiniWindows() == 1; }));
    keys().changeModifiers(hideModifiers);
    EXPECT_EQ(visibleMiniWindows(), 0);
    keys().changeModifiers(0);
    EXPECT_EQ(visibleMiniWindows(), 1);
}

} // namespace
} // namespace quillet
