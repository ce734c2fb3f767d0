/*
 * Checks ShortcutPreferences against the preference store from PreferenceDomainTest. A command's
 * binding lives under "shortcut.<raw value>" as an encoded JSON document, alongside a separate
 * ".disabled" flag. binding reads the effective value without writing. assign refuses conflicts
 * and otherwise stores and enables, clear disables but keeps the document, and restore removes
 * both keys. Each successful change posts shortcutPreferencesDidChange to the fixture's center,
 * which the fixture counts. A last test checks ShortcutRecordingState, reached through static
 * calls.
 */
#include "tests/core/preferences/PreferenceTestSupport.h"

#include "core/preferences/PreferenceNotifications.h"
#include "core/shortcuts/KeyModifiers.h"
#include "core/shortcuts/ShortcutPreferences.h"
#include "core/shortcuts/ShortcutRecordingState.h"
#include "tests/core/shortcuts/StoredBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quillet {
namespace {

using C = ShortcutCommand;
using Prefs = ShortcutPreferences;

constexpr std::uint64_t optionCommand = modifier::option | modifier::command;

using test::bytes;

class ShortcutPreferencesTest : public PreferenceDomainTest {
protected:
    void SetUp() override {
        PreferenceDomainTest::SetUp();
        // The lambda captures this, so posts counts every change notification sent through center
        // during the test.
        observation = center.addObserver(PreferenceNotification::shortcutPreferencesDidChange,
                                         [this] { ++posts; });
    }

    bool assign(const ShortcutBinding& binding, C command) {
        // Passes the fixture's center so that the tests can count the posts assign makes.
        return Prefs::assign(binding, command, center);
    }

    NotificationCenter center;
    NotificationCenter::Observation observation;
    int posts = 0;
};

// Precedence runs in this order. A disabled flag of true wins. Otherwise a stored document is used
// if it decodes, and the default is used if it does not. Text instead of bytes and a disabled flag
// that is not a boolean are both ignored.
TEST_F(ShortcutPreferencesTest, EffectiveBindingFollowsDisabledThenStoredThenDefault) {
    const ShortcutBinding custom{40, modifier::control | modifier::option, "K"};
    struct Case {
        const char* name;
        std::optional<PreferenceValue> stored;
        std::optional<PreferenceValue> disabled;
        std::optional<ShortcutBinding> effective;
    } cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, defaultBinding(C::toggleCapture)},
        {"stored", *encodeShortcutBinding(custom), std::nullopt, custom},
        {"stored, enabled", *encodeShortcutBinding(custom), false, custom},
        {"stored, disabled", *encodeShortcutBinding(custom), true, std::nullopt},
        {"default, disabled", std::nullopt, true, std::nullopt},
        {"not JSON", bytes("{nope"), std::nullopt, defaultBinding(C::toggleCapture)},
        {"wrong types", bytes(R"({"keyCode":"K","modifiersRaw":1,"keyLabel":"K"})"), std::nullopt,
         defaultBinding(C::toggleCapture)},
        {"key code out of range", bytes(R"({"keyCode":70000,"modifiersRaw":1,"keyLabel":"K"})"),
         std::nullopt, defaultBinding(C::toggleCapture)},
        {"text instead of data", std::string(R"({"keyCode":40,"modifiersRaw":1,"keyLabel":"K"})"),
         std::nullopt, defaultBinding(C::toggleCapture)},
        {"disabled flag that is not a boolean", std::nullopt, std::int64_t{1},
         defaultBinding(C::toggleCapture)},
    };
    for (const auto& c : cases) {
        // Both keys are removed first so each case sees only what it stores.
        store->remove("shortcut.toggleCapture");
        store->remove("shortcut.toggleCapture.disabled");
        if (c.stored)
            store->set("shortcut.toggleCapture", *c.stored);
        if (c.disabled)
            store->set("shortcut.toggleCapture.disabled", *c.disabled);
        const int writesBefore = store->writes;
        EXPECT_EQ(Prefs::binding(C::toggleCapture), c.effective) << c.name;
        EXPECT_EQ(store->writes, writesBefore) << c.name << ": reading never repairs the store";
        // The stored value is left exactly as it was, even when it could not be decoded.
        EXPECT_EQ(store->object("shortcut.toggleCapture"), c.stored) << c.name;
    }
}

TEST_F(ShortcutPreferencesTest, ConflictsAreCheckedAgainstEveryOtherEnabledBinding) {
    struct Case {
        const char* name;
        std::function<void()> before;
        ShortcutBinding binding;
        C command;
        bool accepted;
    } cases[] = {
        {"a default blocks its keys", {}, {35, optionCommand, "P"}, C::pinRegion, false},
        {"the label plays no part", {}, {35, optionCommand, "Q"}, C::pinRegion, false},
        {"fn alone is taken by temporary hide",
         {},
         {std::nullopt, modifier::function, "fn"},
         C::closePanels,
         false},
        {"an extra modifier is another shortcut",
         {},
         {35, optionCommand | modifier::control, "P"},
         C::pinRegion,
         true},
        {"a command's own keys", {}, {3, optionCommand, "F"}, C::pinRegion, true},
        {"a stored binding blocks",
         [this] {
             // pinRegion now holds these keys, so locateCursor is refused them.
             ASSERT_TRUE(assign({40, modifier::control | modifier::option, "K"}, C::pinRegion));
         },
         {40, modifier::control | modifier::option, "K"},
         C::locateCursor,
         false},
        {"the keys a stored binding replaced are free",
         [this] {
             // pinRegion's stored binding replaces its default, so the default keys become free
             // for another command.
             ASSERT_TRUE(assign({40, modifier::control | modifier::option, "K"}, C::pinRegion));
         },
         {3, optionCommand, "F"},
         C::locateCursor,
         true},
        {"a cleared command blocks nothing",
         [] { Prefs::clear(C::pinRegion); },
         {3, optionCommand, "F"},
         C::togglePanels,
         true},
        {"modifiers alone conflict when the sets are equal",
         [this] {
             // temporaryHide's modifier-only set equals this one exactly, so closePanels is
             // refused.
             ASSERT_TRUE(assign({std::nullopt, modifier::control, "Ctrl"}, C::temporaryHide));
         },
         {std::nullopt, modifier::control, "Ctrl"},
         C::closePanels,
         false},
        {"modifiers alone are not a key with those modifiers",
         [this] {
             // A modifier-only binding does not conflict with a keyed binding on the same
             // modifiers.
             ASSERT_TRUE(assign({std::nullopt, optionCommand, "Alt"}, C::temporaryHide));
         },
         {35, optionCommand, "P"},
         C::pinFrontmost,
         true},
    };
    for (const auto& c : cases) {
        // Restoring every command returns all of them to their defaults, so each case starts from
        // the same bindings; restore may post, which is why the post count is read afterwards.
        for (const C command : allShortcutCommands)
            Prefs::restore(command, center);
        if (c.before)
            c.before();
        const int writes = store->writes;
        const int postsBefore = posts;
        EXPECT_EQ(assign(c.binding, c.command), c.accepted) << c.name;
        if (c.accepted) {
            // An accepted binding is stored with its own label and must read back as the effective
            // binding.
            EXPECT_EQ(Prefs::binding(c.command), c.binding) << c.name;
            EXPECT_EQ(posts, postsBefore + 1) << c.name;
        } else {
            // Conflicts compare only key code and modifier set, as the case with label "Q" shows,
            // and against every enabled binding except the command's own.
            EXPECT_EQ(store->writes, writes) << c.name << ": a refusal writes nothing";
            EXPECT_EQ(posts, postsBefore) << c.name << ": a refusal posts nothing";
            EXPECT_NE(Prefs::binding(c.command), c.binding) << c.name;
        }
    }
}

TEST_F(ShortcutPreferencesTest, AssignStoresTheDocumentAndEnables) {
    // clear posts once and the assign below posts again, which gives the two posts counted later.
    Prefs::clear(C::pinRegion, center);
    const ShortcutBinding binding{9, modifier::control | modifier::command, "V"};
    ASSERT_TRUE(assign(binding, C::pinRegion));
    EXPECT_EQ(store->object("shortcut.pinRegion"),
              PreferenceValue(bytes(R"({"keyCode":9,"modifiersRaw":1310720,"keyLabel":"V"})")));
    // assign writes the disabled flag as false instead of removing it, undoing the clear above.
    EXPECT_EQ(store->object("shortcut.pinRegion.disabled"), PreferenceValue(false));
    EXPECT_EQ(posts, 2);
    // When the label cannot be encoded, assign refuses and the earlier binding stays in effect.
    EXPECT_FALSE(assign({9, modifier::control, "\xc3"}, C::pinRegion))
        << "a label that cannot be encoded";
    EXPECT_EQ(Prefs::binding(C::pinRegion), binding);
}

TEST_F(ShortcutPreferencesTest, ClearKeepsTheBindingAndRestoreBringsBackTheDefault) {
    const ShortcutBinding custom{40, optionCommand, "K"};
    ASSERT_TRUE(assign(custom, C::pinRegion));
    Prefs::clear(C::pinRegion, center);
    EXPECT_FALSE(Prefs::binding(C::pinRegion));
    EXPECT_TRUE(store->object("shortcut.pinRegion")) << "the stored binding stays";
    // Removing the disabled key, rather than setting it to false, is enough to bring back the kept
    // binding.
    store->remove("shortcut.pinRegion.disabled");
    EXPECT_EQ(Prefs::binding(C::pinRegion), custom) << "and returns when enabled again";

    Prefs::clear(C::pinRegion, center);
    ASSERT_TRUE(assign(defaultBinding(C::pinRegion), C::togglePanels));
    const int postsBefore = posts;
    EXPECT_EQ(Prefs::restore(C::pinRegion, center), C::togglePanels)
        << "restoring keys another command now has is done, and that command is named";
    EXPECT_EQ(posts, postsBefore + 1);
    EXPECT_EQ(Prefs::binding(C::pinRegion), defaultBinding(C::pinRegion));
    // Restoring removes both keys instead of storing the default, so binding falls back to the
    // default.
    EXPECT_FALSE(store->object("shortcut.pinRegion"));
    EXPECT_FALSE(store->object("shortcut.pinRegion.disabled"));
    // When no other command holds the default keys, restore names nothing.
    EXPECT_EQ(Prefs::restore(C::pinFrontmost, center), std::nullopt);
}

TEST(ShortcutRecordingStateTest, PostsOnlyWhenRecordingStartsOrEnds) {
    NotificationCenter center;
    int posts = 0;
    const auto observation =
        center.addObserver(ShortcutRecordingState::didChange, [&] { ++posts; });
    ASSERT_FALSE(ShortcutRecordingState::isRecording());
    ShortcutRecordingState::setRecording(true, center);
    // Setting the same value again posts nothing, so true, true, false gives two posts.
    ShortcutRecordingState::setRecording(true, center);
    EXPECT_TRUE(ShortcutRecordingState::isRecording());
    // The state is static, so the test ends it as it began: not recording, and with no cancel
    // action.
    ShortcutRecordingState::setRecording(false, center);
    EXPECT_EQ(posts, 2);

    int cancelled = 0;
    ShortcutRecordingState::setCancelActive([&] { ++cancelled; });
    // cancelActive returns the stored callable, which is called once here; after it is set to
    // empty, it tests false.
    ShortcutRecordingState::cancelActive()();
    ShortcutRecordingState::setCancelActive({});
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(ShortcutRecordingState::cancelActive());
}

} // namespace
} // namespace quillet
