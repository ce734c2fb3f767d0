#include "core/cli/DefaultsCommand.h"

#include "core/cli/CommandLine.h"
#include "core/preferences/LanguagePreference.h"
#include "core/preferences/PreferenceNotifications.h"
#include "tests/core/preferences/PreferenceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

class DefaultsCommandTest : public PreferenceDomainTest {
protected:
    void SetUp() override {
        PreferenceDomainTest::SetUp();
        for (const char* name : {PreferenceNotification::miniWindowPlacementDidChange,
                                 PreferenceNotification::shortcutPreferencesDidChange,
                                 PreferenceNotification::hoverTriggerEnabledDidChange,
                                 PreferenceNotification::quietReminderEnabledDidChange})
            observations.push_back(
                center.addObserver(name, [this, name] { posted.emplace_back(name); }));
        setLanguageReloadScheduler([this] { posted.emplace_back("language reload"); });
    }
    void TearDown() override {
        setLanguageReloadScheduler({});
        PreferenceDomainTest::TearDown();
    }

    // Runs `quillet defaults ...` as typed.
    CommandReply run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "defaults");
        const auto command = parseCommandLine(arguments);
        EXPECT_TRUE(command) << command.error().description;
        if (!command)
            return {};
        return DefaultsCommand(center, [this] { posted.emplace_back("language removed"); })
            .run(command->defaults);
    }

    NotificationCenter center;
    std::vector<std::string> posted;
    std::vector<NotificationCenter::Observation> observations;
};

struct RoundTrip {
    std::vector<std::string> write;
    PreferenceValue stored;
    std::string printed;
};

TEST_F(DefaultsCommandTest, WrittenValuesReadBackWithTheirTypes) {
    const std::vector<RoundTrip> cases = {
        {{"true"}, true, "true (bool)\n"},
        {{"-bool", "no"}, false, "false (bool)\n"},
        {{"24"}, std::int64_t{24}, "24 (int)\n"},
        {{"-int", "-3"}, std::int64_t{-3}, "-3 (int)\n"},
        {{"0.5"}, 0.5, "0.5 (float)\n"},
        {{"-float", "2"}, 2.0, "2 (float)\n"},
        {{"鼠尾草绿"}, std::string("鼠尾草绿"), "\"鼠尾草绿\" (string)\n"},
        {{"-string", "30"}, std::string("30"), "\"30\" (string)\n"},
        {{"say \"hi\""}, std::string("say \"hi\""), "\"say \\\"hi\\\"\" (string)\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> write = {"write", "someKey"};
        write.insert(write.end(), c.write.begin(), c.write.end());
        const CommandReply written = run(write);
        EXPECT_EQ(written.status, ExitStatus::success) << written.message;
        EXPECT_EQ(store->object("someKey"), c.stored) << c.printed;

        const CommandReply read = run({"read", "someKey"});
        EXPECT_EQ(read.status, ExitStatus::success);
        EXPECT_EQ(read.output, c.printed);
    }
    EXPECT_TRUE(posted.empty());
}

TEST_F(DefaultsCommandTest, ReadingEverythingListsEachKeyOnceInOrder) {
    EXPECT_EQ(run({"read"}), CommandReply{});
    ASSERT_TRUE(store->set("previewDelay", 0.25));
    ASSERT_TRUE(store->set("captureFrameRate", std::int64_t{24}));
    ASSERT_TRUE(store->set("shortcut.pinFrontmost", PreferenceData{'{', '}'}));
    const CommandReply reply = run({"read"});
    EXPECT_EQ(reply.status, ExitStatus::success);
    EXPECT_EQ(reply.output, "\"captureFrameRate\" = 24 (int)\n"
                            "\"previewDelay\" = 0.25 (float)\n"
                            "\"shortcut.pinFrontmost\" = <7b7d> (data)\n");
}

TEST_F(DefaultsCommandTest, MissingKeysFailWithoutChangingAnything) {
    const CommandReply read = run({"read", "captureFrameRate"});
    EXPECT_EQ(read.status, ExitStatus::failure);
    EXPECT_TRUE(read.output.empty());
    // A setting says which default applies; any other key is just not set.
    EXPECT_EQ(read.message,
              "quillet: captureFrameRate is not set; its default, 30 (int), applies.\n");
    EXPECT_EQ(run({"read", "language"}).message,
              "quillet: language is not set; its default, \"system\" (string), applies.\n");
    EXPECT_EQ(run({"read", "someKey"}).message, "quillet: someKey is not set.\n");

    const CommandReply removed = run({"delete", "captureFrameRate"});
    EXPECT_EQ(removed.status, ExitStatus::failure);
    EXPECT_EQ(store->writes, 0);
}

struct Shown {
    std::string key;
    PreferenceValue stored;
    std::string printed;
};

TEST_F(DefaultsCommandTest, ReadMarksStoredValuesThatTheirReaderCannotUse) {
    const Shown cases[] = {
        {"captureFrameRate", std::int64_t{24}, "24 (int)"},
        // Clamped by the reader, so still used.
        {"captureFrameRate", std::int64_t{500}, "500 (int)"},
        {"captureFrameRate", std::int64_t{0}, "0 (int, unusable)"},
        {"captureFrameRate", std::string("fps"), "\"fps\" (string, unusable)"},
        {"captureFrameRate", std::string("24 fps"), "\"24 fps\" (string)"},
        {"hoverTriggerEnabled", std::string("NO"), "\"NO\" (string, unusable)"},
        {"onboardingCompleted", std::string("NO"), "\"NO\" (string)"},
        {"previewDelay", std::int64_t{1}, "1 (int, unusable)"},
        {"quietReminderStillThreshold", 0.0, "0 (float, unusable)"},
        {"miniWindowPlacement", std::string("左上角"), "\"左上角\" (string)"},
        {"miniWindowPlacement", std::string("上方"), "\"上方\" (string, unusable)"},
        {"appearance", std::string("dark"), "\"dark\" (string, unusable)"},
        {"defaultScreen", std::string("其他屏幕"), "\"其他屏幕\" (string)"},
        {"menuThumbnails", PreferenceData{1}, "<01> (data, unusable)"},
        // Keys that are no setting described here are shown as they are.
        {"shortcut.pinRegion", std::string("anything"), "\"anything\" (string)"},
    };
    for (const Shown& c : cases) {
        ASSERT_TRUE(store->set(c.key, c.stored));
        const CommandReply reply = run({"read", c.key});
        EXPECT_EQ(reply.status, ExitStatus::success);
        EXPECT_EQ(reply.output, c.printed + "\n") << c.key;
    }
}

TEST_F(DefaultsCommandTest, EntriesOfNoKnownTypeAreShownAsStoredAndCanBeDeleted) {
    store->untyped = {{"captureFrameRate", "18446744073709551615"}, {"zFuture", "[1,2]"}};
    ASSERT_TRUE(store->set("previewDelay", 0.25));

    EXPECT_EQ(run({"read"}).output, "\"captureFrameRate\" = 18446744073709551615 (unusable)\n"
                                    "\"previewDelay\" = 0.25 (float)\n"
                                    "\"zFuture\" = [1,2] (unusable)\n");
    EXPECT_EQ(run({"read", "zFuture"}).output, "[1,2] (unusable)\n");

    EXPECT_EQ(run({"delete", "captureFrameRate"}).status, ExitStatus::success);
    EXPECT_EQ(store->untypedEntries().count("captureFrameRate"), 0u);
    EXPECT_EQ(run({"read", "captureFrameRate"}).status, ExitStatus::failure);
    EXPECT_EQ(run({"delete", "zFuture"}).status, ExitStatus::success);
    EXPECT_TRUE(store->untyped.empty());
}

TEST_F(DefaultsCommandTest, DeleteRemovesSoTheDefaultAppliesAgain) {
    ASSERT_TRUE(store->set("focusModeEnabled", true));
    EXPECT_EQ(run({"delete", "focusModeEnabled"}).status, ExitStatus::success);
    EXPECT_FALSE(store->object("focusModeEnabled"));
    EXPECT_EQ(run({"read", "focusModeEnabled"}).status, ExitStatus::failure);
}

TEST_F(DefaultsCommandTest, LanguageGoesThroughItsSetterAndTakesOnlyLanguages) {
    EXPECT_EQ(run({"write", "language", "ja"}).status, ExitStatus::success);
    EXPECT_EQ(store->object("language"), PreferenceValue(std::string("ja")));
    EXPECT_EQ(posted, std::vector<std::string>{"language reload"});

    posted.clear();
    const int writes = store->writes;
    const std::vector<std::vector<std::string>> refusals = {
        {"write", "language", "klingon"},
        {"write", "language", "日本語"},
        {"write", "language", "-int", "3"},
        {"write", "language", "true"},
    };
    for (const auto& refused : refusals) {
        const CommandReply reply = run(refused);
        EXPECT_EQ(reply.status, ExitStatus::usage) << refused[2];
        EXPECT_NE(reply.message.find("zh-Hans"), std::string::npos) << reply.message;
    }
    EXPECT_EQ(store->writes, writes);
    EXPECT_TRUE(posted.empty());

    EXPECT_EQ(run({"delete", "language"}).status, ExitStatus::success);
    EXPECT_FALSE(store->object("language"));
    EXPECT_EQ(posted, std::vector<std::string>{"language removed"});
}

TEST_F(DefaultsCommandTest, PlacementGoesThroughItsSetterAndAnnouncesEveryChange) {
    EXPECT_EQ(run({"write", "miniWindowPlacement", "左"}).status, ExitStatus::success);
    EXPECT_EQ(store->object("miniWindowPlacement"), PreferenceValue(std::string("左")));
    EXPECT_EQ(posted, std::vector<std::string>{"quilletMiniWindowPlacementDidChange"});

    posted.clear();
    const CommandReply refused = run({"write", "miniWindowPlacement", "左上"});
    EXPECT_EQ(refused.status, ExitStatus::usage);
    EXPECT_EQ(store->object("miniWindowPlacement"), PreferenceValue(std::string("左")));
    EXPECT_TRUE(posted.empty());

    // Deleting it moves the mini windows back to the default edge, so it is announced too.
    EXPECT_EQ(run({"delete", "miniWindowPlacement"}).status, ExitStatus::success);
    EXPECT_EQ(posted, std::vector<std::string>{"quilletMiniWindowPlacementDidChange"});
}

TEST_F(DefaultsCommandTest, ShortcutKeysAnnounceTheShortcutChange) {
    EXPECT_EQ(run({"write", "shortcut.pinRegion.disabled", "true"}).status, ExitStatus::success);
    EXPECT_EQ(run({"delete", "shortcut.pinRegion.disabled"}).status, ExitStatus::success);
    EXPECT_EQ(run({"write", "shortcutsAreNotHere", "true"}).status, ExitStatus::success);
    EXPECT_EQ(posted, (std::vector<std::string>{"quilletShortcutPreferencesDidChange",
                                                "quilletShortcutPreferencesDidChange"}));
}

TEST_F(DefaultsCommandTest, SwitchesThatRunningFeaturesFollowAnnounceTheirWritesAndDeletes) {
    const struct {
        std::string key;
        std::string notification;
    } switches[] = {
        {"hoverTriggerEnabled", PreferenceNotification::hoverTriggerEnabledDidChange},
        {"quietReminderEnabled", PreferenceNotification::quietReminderEnabledDidChange},
    };
    for (const auto& s : switches) {
        SCOPED_TRACE(s.key);
        posted.clear();
        EXPECT_EQ(run({"write", s.key, "-bool", "false"}).status, ExitStatus::success);
        EXPECT_EQ(store->object(s.key), PreferenceValue(false));
        // A value of another type is stored and reads as the default: the feature must
        // follow that too.
        EXPECT_EQ(run({"write", s.key, "-int", "0"}).status, ExitStatus::success);
        EXPECT_EQ(run({"delete", s.key}).status, ExitStatus::success);
        // Deleting what is not there changes nothing.
        EXPECT_EQ(run({"delete", s.key}).status, ExitStatus::failure);
        EXPECT_EQ(run({"write", s.key + "Not", "false"}).status, ExitStatus::success);
        EXPECT_EQ(posted, std::vector<std::string>(3, s.notification));
    }
}

// An open settings window learns of every change the command line makes, whatever the key.
TEST_F(DefaultsCommandTest, EveryChangeIsAnnouncedStoreWide) {
    int announced = 0;
    auto observation = NotificationCenter::defaultCenter().addObserver(
        PreferenceNotification::preferencesDidChange, [&] { ++announced; });
    EXPECT_EQ(run({"write", "captureFrameRate", "24"}).status, ExitStatus::success);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(run({"write", "miniWindowPlacement", "上"}).status, ExitStatus::success);
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(run({"delete", "captureFrameRate"}).status, ExitStatus::success);
    EXPECT_EQ(announced, 3);
    // Refused: nothing changed, so nothing is announced.
    EXPECT_EQ(run({"write", "miniWindowPlacement", "middle"}).status, ExitStatus::usage);
    EXPECT_EQ(run({"delete", "captureFrameRate"}).status, ExitStatus::failure);
    EXPECT_EQ(announced, 3);
}

} // namespace
} // namespace quillet
