// The global shortcut controller over the fake desktop's hot keys and key monitor.
#include "app/shortcuts/GlobalShortcutController.h"

#include "core/preferences/AppPreferencesDomain.h"
#include "core/preferences/PreferenceNotifications.h"
#include "core/shortcuts/KeyModifiers.h"
#include "core/shortcuts/ShortcutPreferences.h"
#include "core/shortcuts/ShortcutRecordingState.h"
#include "platform/fake/FakeDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace quillet {
namespace {

using A = GlobalShortcutAction;
using C = ShortcutCommand;
using Actions = std::vector<GlobalShortcutAction>;

constexpr ModifierFlags optionCommand = modifier::option | modifier::command;
constexpr ModifierFlags ctrlAltShift = modifier::control | modifier::option | modifier::shift;

// Members are built in declaration order, so desktop, platform, center, actions and logLines all
// exist before controller, whose callbacks capture this and push into actions and logLines; being
// declared last, controller is also destroyed first.
class GlobalShortcutControllerTest : public testing::Test {
protected:
    // Keeps the store installed before the test so TearDown can put it back; during the test the
    // domain holds whatever install(nullptr) leaves.
    void SetUp() override { previous = AppPreferencesDomain::install(nullptr); }
    void TearDown() override {
        // Stops the controller before clearing the recording flag and restoring the store, so a
        // test that began recording does not end with it still on.
        controller.stop();
        ShortcutRecordingState::setRecording(false, center);
        AppPreferencesDomain::install(previous);
    }

    FakeKeyboard& keys() { return desktop.keyboard(); }
    // ASSERT_TRUE here returns only from this helper, not from the calling test, so a refused
    // assignment fails the test while the test body keeps running.
    void assign(const ShortcutBinding& binding, C command) {
        ASSERT_TRUE(ShortcutPreferences::assign(binding, command, center));
    }
    // A press and release of a key, as the hot keys and the key monitor both see it.
    void tap(KeyCode key, ModifierFlags modifiers) {
        // The release carries the same modifiers as the press; tests that need a release with
        // other modifiers call releaseKey themselves.
        keys().pressKey(key, modifiers);
        keys().releaseKey(key, modifiers);
    }
    // Hands back the actions reported since the last call and leaves the vector empty, so each
    // expectation sees only what happened after the previous one.
    Actions takeActions() { return std::exchange(actions, {}); }
    // Counts lines that contain the fragment anywhere, so the expected text may be just the middle
    // of a longer log line.
    long logCount(const std::string& part) const {
        return std::ranges::count_if(
            logLines, [&](const std::string& line) { return line.find(part) != line.npos; });
    }

    std::shared_ptr<PreferenceStore> previous;
    FakeDesktop desktop;
    Platform platform = desktop.makePlatform();
    NotificationCenter center;
    Actions actions;
    std::vector<std::string> logLines;
    // Takes the hot key and key monitor services as raw pointers from platform, which keeps owning
    // them; a later test passes nullptr for both.
    GlobalShortcutController controller{
        platform.hotKeys.get(), platform.keyMonitor.get(),
        [this](const GlobalShortcutAction& action) { actions.push_back(action); }, center,
        [this](const std::string& line) { logLines.push_back(line); }};
};

// Hot key ids follow the command's place in the list: id 1 is pinFrontmost, and id 4,
// temporaryHide, stays free because its default is fn alone, reported as needsFunctionKey.
TEST_F(GlobalShortcutControllerTest, DefaultKeysAreHotKeysOneToNineInCommandOrder) {
    controller.start();
    const auto registered = keys().registeredHotKeys();
    EXPECT_EQ(registered.size(), 8u) << "fn alone is no hot key";
    EXPECT_FALSE(registered.contains(4));
    EXPECT_EQ(registered.at(1), (KeyCombination{35, optionCommand}));
    EXPECT_EQ(registered.at(8), (KeyCombination{2, optionCommand | modifier::control}));

    // Each command's default binding is pressed once; exactly one action per tap shows that a
    // combination seen by both the hot key service and the key monitor is reported only once.
    const std::pair<C, GlobalShortcutAction> presses[] = {
        {C::pinFrontmost, A::pinFrontmost()},     {C::pinRegion, A::pinRegion()},
        {C::togglePanels, A::togglePanels()},     {C::toggleCapture, A::toggleCapture()},
        {C::closePanels, A::closePanels()},       {C::arrangePanels, A::arrangePanels()},
        {C::cyclePlacement, A::cyclePlacement()}, {C::locateCursor, A::locateCursor()},
    };
    for (const auto& [command, action] : presses) {
        const ShortcutBinding binding = defaultBinding(command);
        // Dereferences keyCode unchecked, which holds because every default in this list has a
        // key, unlike temporaryHide's; modifiersRaw is stored as a plain integer and cast back to
        // flags.
        tap(*binding.keyCode, static_cast<ModifierFlags>(binding.modifiersRaw));
        EXPECT_EQ(takeActions(), Actions{action}) << rawValue(command) << ": one per press";
        EXPECT_EQ(controller.status(command), ShortcutStatus::active) << rawValue(command);
    }
    EXPECT_EQ(controller.status(C::temporaryHide), ShortcutStatus::needsFunctionKey);
    EXPECT_EQ(logCount("X11 programs never see the fn key"), 1);
    controller.stop();
    // Stopping and starting again makes the controller read the bindings anew; the count staying
    // at 1 means it remembers the warning it already gave.
    controller.start();
    EXPECT_EQ(logCount("X11 programs never see the fn key"), 1) << "logged once";
}

// Ids 0 and 10 are registered straight on the hot key service, on either side of the command ids 1
// to 9; their presses produce no action.
TEST_F(GlobalShortcutControllerTest, IdsOutsideTheCommandListAreIgnored) {
    controller.start();
    ASSERT_TRUE(platform.hotKeys->registerHotKey(0, {4, modifier::control}));
    ASSERT_TRUE(platform.hotKeys->registerHotKey(10, {5, modifier::control}));
    tap(4, modifier::control);
    tap(5, modifier::control);
    EXPECT_TRUE(actions.empty());
}

// Each preference change posted on center makes the controller let go of the old keys and register
// the current bindings, as the checks after assign, clear and restore show.
TEST_F(GlobalShortcutControllerTest, EveryBindingChangeRegistersAgain) {
    controller.start();
    constexpr ModifierFlags controlOption = modifier::control | modifier::option;
    assign({40, controlOption, "K"}, C::pinRegion);
    EXPECT_EQ(keys().registeredHotKeys().at(2), (KeyCombination{40, controlOption}));
    // The restore at the end shows this is pinRegion's default combination; after the reassignment
    // it must produce nothing.
    tap(3, optionCommand);
    tap(40, controlOption);
    EXPECT_EQ(takeActions(), Actions{A::pinRegion()}) << "the old keys are let go";

    // Clearing leaves no hot key under id 2 and reports notSet, and the combination assigned
    // before stops firing too.
    ShortcutPreferences::clear(C::pinRegion, center);
    EXPECT_FALSE(keys().registeredHotKeys().contains(2));
    EXPECT_EQ(controller.status(C::pinRegion), ShortcutStatus::notSet);
    tap(40, controlOption);
    EXPECT_TRUE(takeActions().empty());

    ShortcutPreferences::restore(C::pinRegion, center);
    tap(3, optionCommand);
    EXPECT_EQ(takeActions(), Actions{A::pinRegion()});
}

// pinRegion is cleared, its default keys go to togglePanels, and restoring pinRegion reports
// togglePanels as the command already holding them. The controller keeps the keys for pinRegion,
// the earlier command in the list, and registers nothing for togglePanels.
TEST_F(GlobalShortcutControllerTest, RestoredKeysThatCollideGoToTheFirstCommandOnly) {
    controller.start();
    ShortcutPreferences::clear(C::pinRegion, center);
    assign(defaultBinding(C::pinRegion), C::togglePanels);
    EXPECT_EQ(ShortcutPreferences::restore(C::pinRegion, center), C::togglePanels);

    EXPECT_EQ(controller.status(C::pinRegion), ShortcutStatus::active);
    EXPECT_EQ(controller.status(C::togglePanels), ShortcutStatus::usedByAnotherCommand);
    // Id 3, togglePanels, is left unregistered rather than sharing the combination, so a tap
    // reports pinRegion alone.
    EXPECT_FALSE(keys().registeredHotKeys().contains(3));
    tap(3, optionCommand);
    EXPECT_EQ(takeActions(), Actions{A::pinRegion()});
    // The log line names the command that lost, its keys as text and the command that kept them,
    // and it appears exactly once.
    EXPECT_EQ(logCount("togglePanels shortcut (Alt+Super+F) is off: pinRegion has the same keys"),
              1);
}

// With a real key, temporaryHide is registered as hot key 4 and turns a press into
// temporaryHide(true) and the matching release into temporaryHide(false).
TEST_F(GlobalShortcutControllerTest, TemporaryHideWithAKeyAlternatesWhateverRepeats) {
    assign({4, optionCommand, "H"}, C::temporaryHide);
    controller.start();
    EXPECT_EQ(keys().registeredHotKeys().at(4), (KeyCombination{4, optionCommand}));

    // The hot key and the key monitor both see the press; auto-repeat and a second
    // press without a release in between add nothing.
    keys().pressKey(4, optionCommand);
    keys().pressKey(4, optionCommand, true);
    keys().pressKey(4, optionCommand, true);
    keys().pressKey(4, optionCommand);
    // Releases are matched on the key alone: no modifiers here and only option at the last release
    // still end the hold, and the second release, with nothing held, adds nothing.
    keys().releaseKey(4, 0);
    keys().releaseKey(4, 0);
    keys().pressKey(4, optionCommand);
    keys().releaseKey(4, modifier::option);
    EXPECT_EQ(takeActions(), (Actions{A::temporaryHide(true), A::temporaryHide(false),
                                      A::temporaryHide(true), A::temporaryHide(false)}));

    keys().pressKey(4, optionCommand | modifier::shift);
    EXPECT_TRUE(takeActions().empty()) << "the key with other modifiers is another shortcut";
}

// A modifier-only binding registers no hot key and works through the key monitor alone, yet its
// status is active.
TEST_F(GlobalShortcutControllerTest, ModifiersAloneHoldWhileAllAreDown) {
    assign({std::nullopt, ctrlAltShift, "Ctrl"}, C::temporaryHide);
    controller.start();
    EXPECT_FALSE(keys().registeredHotKeys().contains(4));
    EXPECT_EQ(controller.status(C::temporaryHide), ShortcutStatus::active);

    // Trace: control, then control and option, report nothing; all three report true; adding
    // command keeps the hold; back to three adds nothing; dropping control reports false; 0 adds
    // nothing; all three report true; the same set again is no change. Hence true, false, true.
    const ModifierFlags steps[] = {
        modifier::control,
        modifier::control | modifier::option,
        ctrlAltShift,
        ctrlAltShift | modifier::command, // an extra modifier keeps it held
        ctrlAltShift,
        modifier::option | modifier::shift, // releasing one releases it
        0,
        ctrlAltShift,
        ctrlAltShift,
    };
    for (const ModifierFlags held : steps)
        keys().changeModifiers(held);
    EXPECT_EQ(takeActions(),
              (Actions{A::temporaryHide(true), A::temporaryHide(false), A::temporaryHide(true)}));

    // After stop the release is never seen, yet the press after start reports true, so a restarted
    // controller begins with nothing held.
    controller.stop();
    keys().changeModifiers(0);
    EXPECT_TRUE(takeActions().empty()) << "stop reports nothing more";
    controller.start();
    keys().changeModifiers(ctrlAltShift);
    EXPECT_EQ(takeActions(), Actions{A::temporaryHide(true)}) << "the next press counts again";
}

// Escape reports dismissPreviews once per press: the auto-repeat is dropped, and after the release
// a press with shift held still counts.
TEST_F(GlobalShortcutControllerTest, EscapeDismissesPreviewsOncePerPress) {
    controller.start();
    keys().pressKey(keycode::escape, 0);
    keys().pressKey(keycode::escape, 0, true);
    keys().releaseKey(keycode::escape, 0);
    keys().pressKey(keycode::escape, modifier::shift);
    EXPECT_EQ(takeActions(), (Actions{A::dismissPreviews(), A::dismissPreviews()}));
}

// While recording, every hot key is unregistered and every event is dropped, but statuses still
// describe the bindings; assignments made meanwhile are registered once recording ends.
TEST_F(GlobalShortcutControllerTest, RecordingLetsGoOfEveryKeyAndSilencesEverything) {
    assign({std::nullopt, ctrlAltShift, "Ctrl"}, C::temporaryHide);
    controller.start();
    ShortcutRecordingState::setRecording(true, center);
    EXPECT_TRUE(keys().registeredHotKeys().empty()) << "the recorder must see every combination";
    EXPECT_EQ(controller.status(C::pinFrontmost), ShortcutStatus::active);

    // Registered behind the controller's back: events still arrive and are ignored.
    ASSERT_TRUE(platform.hotKeys->registerHotKey(1, {35, optionCommand}));
    tap(35, optionCommand);
    keys().pressKey(keycode::escape, 0);
    keys().changeModifiers(ctrlAltShift);
    keys().changeModifiers(0);
    EXPECT_TRUE(takeActions().empty());

    // The assignment during recording is stored but grabs nothing; ending recording registers it
    // under id 1.
    assign({40, optionCommand, "K"}, C::pinFrontmost);
    EXPECT_EQ(keys().registeredHotKeys().size(), 0u) << "changes while recording grab nothing";
    ShortcutRecordingState::setRecording(false, center);
    EXPECT_EQ(keys().registeredHotKeys().at(1), (KeyCombination{40, optionCommand}));
    tap(40, optionCommand);
    EXPECT_EQ(takeActions(), Actions{A::pinFrontmost()});
}

// Every case goes through the same controller, started and stopped once per pass; assigning before
// start replaces the binding the previous pass left.
TEST_F(GlobalShortcutControllerTest, RecordingBegunWhileTemporaryHideIsHeldShowsThemAgain) {
    // Held through modifiers alone and through a hot key: either release would be ignored
    // while recording, leaving the mini windows hidden.
    struct Case {
        const char* name;
        ShortcutBinding binding;
        // std::function lets one table hold a press and release made of modifiers and another made
        // of a key.
        std::function<void(FakeKeyboard&)> press, release;
    };
    const Case cases[] = {
        {"modifiers alone",
         {std::nullopt, ctrlAltShift, "Ctrl"},
         [](FakeKeyboard& k) { k.changeModifiers(ctrlAltShift); },
         [](FakeKeyboard& k) { k.changeModifiers(0); }},
        {"hot key",
         {4, optionCommand, "H"},
         [](FakeKeyboard& k) { k.pressKey(4, optionCommand); },
         [](FakeKeyboard& k) { k.releaseKey(4, optionCommand); }},
    };
    for (const Case& c : cases) {
        assign(c.binding, C::temporaryHide);
        controller.start();
        c.press(keys());
        EXPECT_EQ(takeActions(), Actions{A::temporaryHide(true)}) << c.name;

        // Starting to record while held reports temporaryHide(false) at once, so the mini windows
        // come back even though the real release is dropped.
        ShortcutRecordingState::setRecording(true, center);
        EXPECT_EQ(takeActions(), Actions{A::temporaryHide(false)}) << c.name;
        c.release(keys());
        ShortcutRecordingState::setRecording(false, center);
        // Neither the release seen during recording nor the end of recording adds anything after
        // the false already sent.
        EXPECT_TRUE(takeActions().empty()) << c.name << ": released once only";

        c.press(keys());
        c.release(keys());
        EXPECT_EQ(takeActions(), (Actions{A::temporaryHide(true), A::temporaryHide(false)}))
            << c.name << ": the next hold works as before";
        controller.stop();
    }

    // With nothing held, starting to record reports no action.
    controller.start();
    ShortcutRecordingState::setRecording(true, center);
    EXPECT_TRUE(takeActions().empty()) << "nothing held, nothing to release";
}

// Three refusals are set up before start: a combination the keyboard refuses, a key missing from
// the layout, and a modifier-only binding for closePanels written straight into the defaults
// store.
TEST_F(GlobalShortcutControllerTest, StatusesSayWhyAShortcutIsOff) {
    keys().refuseCombination({17, optionCommand});
    keys().setKeyMissing(15, true);
    // Written before start, so the controller meets it in its first registration.
    ASSERT_TRUE(AppPreferencesDomain::defaults().set(
        ShortcutPreferences::bindingKey(C::closePanels),
        *encodeShortcutBinding({std::nullopt, modifier::control, "Ctrl"})));
    controller.start();

    EXPECT_EQ(controller.status(C::arrangePanels), ShortcutStatus::heldByAnotherProgram);
    EXPECT_EQ(controller.status(C::locateCursor), ShortcutStatus::noKeyOnLayout);
    // closePanels rejects the kind of modifier-only binding that temporaryHide accepts in other
    // tests.
    EXPECT_EQ(controller.status(C::closePanels), ShortcutStatus::modifierOnlyNotSupported);
    EXPECT_EQ(controller.status(C::pinFrontmost), ShortcutStatus::active);
    tap(35, optionCommand);
    EXPECT_EQ(takeActions(), Actions{A::pinFrontmost()}) << "the others stay registered";
    const std::string heldLine = "quillet: failed to register arrangePanels hotkey (Alt+Super+T): "
                                 "another program already uses this shortcut";
    EXPECT_EQ(logCount(heldLine), 1);

    // The reassignment registers every binding again and the arrangePanels refusal recurs, yet its
    // log count stays at 1.
    assign({40, optionCommand, "K"}, C::pinRegion);
    EXPECT_EQ(logCount(heldLine), 1) << "registering again does not log it again";

    keys().allowCombination({17, optionCommand});
    keys().setKeyMissing(15, false);
    // changeKeyboard makes the controller register again, now that the combination is allowed and
    // the key is back on the layout.
    keys().changeKeyboard();
    EXPECT_EQ(controller.status(C::arrangePanels), ShortcutStatus::active);
    EXPECT_EQ(controller.status(C::locateCursor), ShortcutStatus::active);
    tap(15, optionCommand);
    EXPECT_EQ(takeActions(), Actions{A::locateCursor()});

    // stop undoes what start set up: hot keys, the key monitor and both observers on center;
    // statuses then read notSet.
    controller.stop();
    EXPECT_EQ(controller.status(C::pinFrontmost), ShortcutStatus::notSet);
    EXPECT_TRUE(keys().registeredHotKeys().empty());
    EXPECT_EQ(keys().monitorCount(), 0u);
    EXPECT_EQ(center.observerCount(PreferenceNotification::shortcutPreferencesDidChange), 0u);
    EXPECT_EQ(center.observerCount(ShortcutRecordingState::didChange), 0u);
}

TEST_F(GlobalShortcutControllerTest, WithoutTheKeyMonitorHotKeysStillWork) {
    // Without the key monitor, modifier-only shortcuts and Escape are off, with one log line,
    // while hot keys keep working.
    keys().setMonitorAvailable(false);
    assign({std::nullopt, ctrlAltShift, "Ctrl"}, C::temporaryHide);
    controller.start();
    EXPECT_EQ(controller.status(C::temporaryHide), ShortcutStatus::unavailable);
    EXPECT_EQ(logCount("modifier-only shortcuts and Escape are off"), 1);
    // This is togglePanels' default combination, reported through the hot key service alone.
    tap(11, optionCommand);
    EXPECT_EQ(takeActions(), Actions{A::togglePanels()});

    // A second controller with neither a hot key service nor a key monitor still starts, and
    // reports unavailable for both kinds of binding.
    GlobalShortcutController withoutServices(
        nullptr, nullptr, [this](const GlobalShortcutAction& a) { actions.push_back(a); }, center,
        [this](const std::string& line) { logLines.push_back(line); });
    withoutServices.start();
    EXPECT_EQ(withoutServices.status(C::pinFrontmost), ShortcutStatus::unavailable);
    EXPECT_EQ(withoutServices.status(C::temporaryHide), ShortcutStatus::unavailable);
}

} // namespace
} // namespace quillet
