// The shortcut recorder in the settings window, driven with Qt key events: what it stores,
// what it refuses (and that recording goes on after a refusal), one recorder at a time, its
// clear and restore menu, and that closing the window ends a recording.
#include "tests/app/settings/SettingsWindowTestSupport.h"

#include "app/settings/ShortcutRecorderView.h"
#include "core/shortcuts/ShortcutPreferences.h"
#include "core/shortcuts/ShortcutRecordingState.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>

#include <string>

namespace quillet {
namespace {

using C = ShortcutCommand;

class ShortcutRecorderTest : public test::SettingsWindowFixture {
protected:
    // The base teardown runs first, so the controller is destroyed and its deferred deletions are
    // delivered before the check that the shared recording state holds no recording.
    void TearDown() override {
        SettingsWindowFixture::TearDown();
        EXPECT_FALSE(ShortcutRecordingState::isRecording()) << "a recording outlived the window";
    }

    // The view is found by the object name "recorder-" followed by the command's raw value, and
    // only on the page now shown, so the shortcuts tab must be open.
    ShortcutRecorderView& recorder(C command) {
        auto* view = control<ShortcutRecorderView>(QStringLiteral("recorder-") +
                                                   QString::fromUtf8(rawValue(command).data()));
        EXPECT_NE(view, nullptr);
        return *view;
    }
    // The click lands at (20, 10) in the view's own coordinates, inside the recorder, which is
    // enough to start a recording.
    static void click(ShortcutRecorderView& view, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(&view, button, Qt::NoModifier, QPoint(20, 10));
    }
    // The event is sent synchronously, so whatever the recorder stores or refuses is visible as
    // soon as this returns; type lets a test send a key release as well.
    static void press(ShortcutRecorderView& view, int key, Qt::KeyboardModifiers modifiers,
                      QEvent::Type type = QEvent::KeyPress) {
        QKeyEvent event(type, key, modifiers);
        QCoreApplication::sendEvent(&view, &event);
    }
    // Builds the expected keycap texts from UTF-8 literals, for comparison with keycaps().
    static QStringList caps(std::initializer_list<const char*> texts) {
        QStringList list;
        for (const char* text : texts)
            list << QString::fromUtf8(text);
        return list;
    }
};

// Alt+Super+P is refused because pinFrontmost already shows that binding (see OneRecorderAtATime),
// and Shift+1 arrives as Key_Exclam yet is shown as "1".
TEST_F(ShortcutRecorderTest, KeysPressedWhileRecordingAreStoredOrRefusedInPlace) {
    struct Case {
        const char* name;
        C command;
        int key;
        Qt::KeyboardModifiers modifiers;
        QStringList shown;
        bool stillRecording;
    } cases[] = {
        {"super+alt+k", C::pinRegion, Qt::Key_K, Qt::MetaModifier | Qt::AltModifier,
         caps({"Alt", "Super", "K"}), false},
        {"ctrl+super+space", C::locateCursor, Qt::Key_Space, Qt::ControlModifier | Qt::MetaModifier,
         caps({"Ctrl", "Super", "Space"}), false},
        {"shift+1 keeps the digit", C::locateCursor, Qt::Key_Exclam,
         Qt::ControlModifier | Qt::ShiftModifier, caps({"Ctrl", "Shift", "1"}), false},
        {"pin frontmost's keys", C::pinRegion, Qt::Key_P, Qt::AltModifier | Qt::MetaModifier,
         caps({"Already Used by Another Shortcut"}), true},
        {"shift alone", C::pinRegion, Qt::Key_K, Qt::ShiftModifier, caps({"Use a Key Combination"}),
         true},
        {"no modifier", C::pinRegion, Qt::Key_K, Qt::NoModifier, caps({"Use a Key Combination"}),
         true},
        {"a key with no name", C::pinRegion, Qt::Key_MediaPlay, Qt::AltModifier,
         caps({"Press New Shortcut"}), true},
        {"escape", C::pinRegion, Qt::Key_Escape, Qt::NoModifier, caps({"Alt", "Super", "F"}),
         false},
    };
    // Every binding is restored at the start of each case, so a key stored by an earlier case
    // (Alt+Super+K on pinRegion, say) cannot leak into the next one; open() reuses the one
    // controller and only shows the tab again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (C command : allShortcutCommands)
            (void)ShortcutPreferences::restore(command);
        open(SettingsTab::shortcuts);
        ShortcutRecorderView& view = recorder(c.command);
        click(view);
        ASSERT_TRUE(view.isRecording());
        // Before any key arrives, the recorder shows its prompt in place of the binding.
        EXPECT_EQ(view.keycaps(), caps({"Press New Shortcut"}));
        press(view, c.key, c.modifiers);
        EXPECT_EQ(view.keycaps(), c.shown);
        EXPECT_EQ(view.isRecording(), c.stillRecording);
        EXPECT_EQ(ShortcutRecordingState::isRecording(), c.stillRecording);
        // Refused cases leave the recording running, so it is ended here before the next case and
        // before the teardown check.
        view.finishRecording();
    }
}

TEST_F(ShortcutRecorderTest, ARefusalThenEscapeLeavesTheBindingAsItWas) {
    open(SettingsTab::shortcuts);
    ShortcutRecorderView& view = recorder(C::pinRegion);
    click(view);
    // Alt+Super+P belongs to another command, so it is refused and recording goes on; the Escape
    // that follows ends it without storing anything.
    press(view, Qt::Key_P, Qt::AltModifier | Qt::MetaModifier);
    EXPECT_TRUE(view.isRecording());
    press(view, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(view.isRecording());
    EXPECT_EQ(view.keycaps(), caps({"Alt", "Super", "F"}));
    EXPECT_EQ(ShortcutPreferences::binding(C::pinRegion), defaultBinding(C::pinRegion));
}

TEST_F(ShortcutRecorderTest, ASingleModifierBindsTemporaryHideOnly) {
    open(SettingsTab::shortcuts);
    for (C command : {C::temporaryHide, C::closePanels}) {
        ShortcutRecorderView& view = recorder(command);
        click(view);
        // The press carries no modifier flag and the release carries Alt; the lone modifier is
        // taken on release, and only temporaryHide accepts it.
        press(view, Qt::Key_Alt, Qt::NoModifier);
        press(view, Qt::Key_Alt, Qt::AltModifier, QEvent::KeyRelease);
        if (command == C::temporaryHide) {
            EXPECT_FALSE(view.isRecording());
            EXPECT_EQ(view.keycaps(), caps({"Alt"}));
        } else {
            EXPECT_TRUE(view.isRecording()) << "modifiers alone are ignored here";
            EXPECT_EQ(ShortcutPreferences::binding(command), defaultBinding(command));
            // closePanels is still recording after the lone modifier, so the recording is ended
            // here rather than left to the teardown check.
            view.finishRecording();
        }
    }
}

TEST_F(ShortcutRecorderTest, OneRecorderAtATime) {
    open(SettingsTab::shortcuts);
    ShortcutRecorderView& first = recorder(C::pinFrontmost);
    ShortcutRecorderView& second = recorder(C::pinRegion);
    click(first);
    // Shift+K is refused as not a key combination, so the first recorder is still recording, and
    // its binding is unchanged, when the second is clicked.
    press(first, Qt::Key_K, Qt::ShiftModifier);
    // Starting the second recording ends the first one without storing anything.
    click(second);
    EXPECT_FALSE(first.isRecording());
    EXPECT_EQ(first.keycaps(), caps({"Alt", "Super", "P"})) << "ended without change";
    EXPECT_TRUE(second.isRecording());
    EXPECT_TRUE(ShortcutRecordingState::isRecording());
    // A second click on the recording one changes nothing.
    click(second);
    EXPECT_TRUE(second.isRecording());
    second.finishRecording();
    EXPECT_FALSE(ShortcutRecordingState::isRecording());
}

TEST_F(ShortcutRecorderTest, TheMenuClearsAndRestores) {
    open(SettingsTab::shortcuts);
    ShortcutRecorderView& view = recorder(C::toggleCapture);
    click(view);
    // The first action clears the binding and the second restores the default; each trigger also
    // ends a running recording.
    QMenu* menu = view.makeContextMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    menu->actions()[0]->trigger();
    EXPECT_FALSE(view.isRecording()) << "the menu ends a recording first";
    EXPECT_EQ(view.keycaps(), caps({"Not Set"}));
    EXPECT_FALSE(ShortcutPreferences::binding(C::toggleCapture));
    // The menu is built anew from the recorder's current state, not reused from the first call.
    view.makeContextMenu()->actions()[1]->trigger();
    EXPECT_EQ(view.keycaps(), caps({"Alt", "Super", "M"}));
    EXPECT_EQ(ShortcutPreferences::binding(C::toggleCapture), defaultBinding(C::toggleCapture));
}

TEST_F(ShortcutRecorderTest, ClosingTheWindowOrLeavingThePageEndsTheRecording) {
    open(SettingsTab::shortcuts);
    click(recorder(C::arrangePanels));
    ASSERT_TRUE(ShortcutRecordingState::isRecording());
    // Closing the window alone must end the recording, with no tab change involved.
    controller->window().close();
    EXPECT_FALSE(ShortcutRecordingState::isRecording());

    open(SettingsTab::shortcuts);
    click(recorder(C::arrangePanels));
    // Switching to tab 0 replaces the page; settle() delivers the deferred deletion, and the
    // recorder goes with the page.
    controller->selectTab(0);
    settle();
    EXPECT_FALSE(ShortcutRecordingState::isRecording()) << "the page went, and its recorder";
}

} // namespace
} // namespace quillet
