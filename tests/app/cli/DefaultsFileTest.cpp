#include "core/cli/CommandLine.h"
#include "core/cli/DefaultsCommand.h"
#include "core/preferences/AppPreferencesDomain.h"
#include "platform/linux/JsonPreferencesFile.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace quillet {
namespace {

namespace fs = std::filesystem;

// `quillet defaults` with no Quillet running edits the preferences file itself; what it
// writes must come back with the same types when the program loads the file.
class DefaultsFileTest : public ::testing::Test {
protected:
    void SetUp() override { previous = AppPreferencesDomain::install(nullptr); }
    void TearDown() override { AppPreferencesDomain::install(previous); }

    // One `quillet defaults ...` process: loads the file, runs, ends.
    CommandReply runOnce(const fs::path& file, std::vector<std::string> arguments) {
        AppPreferencesDomain::install(
            std::make_shared<JsonPreferencesFile>(file, [](const std::string&) {}));
        arguments.insert(arguments.begin(), "defaults");
        const auto command = parseCommandLine(arguments);
        EXPECT_TRUE(command);
        NotificationCenter center;
        CommandReply reply = DefaultsCommand(center, {}).run(command->defaults);
        AppPreferencesDomain::install(nullptr);
        return reply;
    }

    test::TemporaryDirectory directory{"quillet-defaults"};
    fs::path root = directory.path();
    std::shared_ptr<PreferenceStore> previous;
};

TEST_F(DefaultsFileTest, TypesSurviveTheFile) {
    const fs::path file = root / "quillet" / "preferences.json";
    EXPECT_EQ(runOnce(file, {"write", "previewScale", "-float", "2"}).status, 0);
    EXPECT_EQ(runOnce(file, {"write", "captureFrameRate", "24"}).status, 0);
    EXPECT_EQ(runOnce(file, {"write", "focusModeEnabled", "true"}).status, 0);
    EXPECT_EQ(runOnce(file, {"write", "defaultScreen", "主屏幕"}).status, 0);
    EXPECT_EQ(runOnce(file, {"write", "miniWindowPlacement", "下"}).status, 0);
    EXPECT_EQ(runOnce(file, {"delete", "focusModeEnabled"}).status, 0);

    EXPECT_EQ(runOnce(file, {"read"}).output, "\"captureFrameRate\" = 24 (int)\n"
                                              "\"defaultScreen\" = \"主屏幕\" (string)\n"
                                              "\"miniWindowPlacement\" = \"下\" (string)\n"
                                              "\"previewScale\" = 2 (float)\n");
}

// A hand edit or another version of the program can leave entries that no reader can use;
// the command line must show them and be able to remove them.
TEST_F(DefaultsFileTest, EntriesNoReaderCanUseAreShownAndDeleted) {
    const fs::path file = root / "quillet" / "preferences.json";
    fs::create_directories(file.parent_path());
    std::ofstream(file) << R"({"captureFrameRate": 18446744073709551615, "later": [1, null],
                              "previewDelay": "soon", "focusModeEnabled": true})";

    EXPECT_EQ(runOnce(file, {"read"}).output,
              "\"captureFrameRate\" = 18446744073709551615 (unusable)\n"
              "\"focusModeEnabled\" = true (bool)\n"
              "\"later\" = [1,null] (unusable)\n"
              "\"previewDelay\" = \"soon\" (string, unusable)\n");
    EXPECT_EQ(runOnce(file, {"read", "captureFrameRate"}).output,
              "18446744073709551615 (unusable)\n");

    for (const char* key : {"captureFrameRate", "later", "previewDelay"})
        EXPECT_EQ(runOnce(file, {"delete", key}).status, ExitStatus::success) << key;
    EXPECT_EQ(runOnce(file, {"read"}).output, "\"focusModeEnabled\" = true (bool)\n");
    EXPECT_EQ(runOnce(file, {"delete", "captureFrameRate"}).status, ExitStatus::failure);
}

TEST_F(DefaultsFileTest, AWriteThatCannotBeSavedFails) {
    // The settings folder cannot be made: a file is where it would go.
    std::ofstream(root / "quillet") << "in the way";
    const CommandReply reply =
        runOnce(root / "quillet" / "preferences.json", {"write", "captureFrameRate", "24"});
    EXPECT_EQ(reply.status, ExitStatus::failure);
    EXPECT_TRUE(reply.message.starts_with("quillet: The settings could not be saved"))
        << reply.message;
}

} // namespace
} // namespace quillet
