// The remembered pins' file over a temporary XDG_STATE_HOME: where it goes, its modes, its
// atomic replacement, and the files that are set aside instead of read.
#include "platform/linux/XdgPinsStateStore.h"

#include "core/pinmemory/PinsStateFile.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace quillet {
namespace {

namespace fs = std::filesystem;

// Reads the file as raw bytes so a test can compare its content with the exact text that was
// written or serialized.
std::string pinsFileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Masks st_mode with 07777 to drop the file-type bits, so a private file compares equal to 0600
// and a private folder to 0700. A failed stat is reported as a test failure and then reads as mode
// 0.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Keeps only the entry names and sorts them, so a folder's contents compare against a fixed list
// whatever order directory_iterator yields them in.
std::vector<fs::path> entriesOf(const fs::path& folder) {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A window pin identified by instance, class and title. Its frame rate of 5 is the value the
// unreadable-file test rewrites to 0.
SavedPin clockPin() {
    return {
        .source = SavedWindowSource{.rule = PinIdentityRule::from({.instanceName = "xclock",
                                                                   .className = "XClock",
                                                                   .title = "xclock"})},
        .miniWindow = {.frame = {40, 600, 320, 320}, .scale = 1, .frameRate = 5, .opacity = 0.7}};
}

// A display-region pin with a fractional scale of 1.5. Together with clockPin it puts both source
// kinds and non-integer fields through a round trip.
SavedPin screenCorner() {
    return {
        .source =
            SavedDisplayRegion{.screenName = "DP-2", .screenIndex = 1, .rect = {0, 0, 400, 300}},
        .miniWindow = {.frame = {600, 40, 480, 360}, .scale = 1.5, .frameRate = 30, .opacity = 1}};
}

class XdgPinsStateStoreTest : public ::testing::Test {
protected:
    // Remembers any existing XDG_STATE_HOME, then points the variable at a "nested" folder that
    // does not exist yet, so the store must create the folders itself. defaultPath reads the
    // variable, and the test stops if no path comes back.
    void SetUp() override {
        if (const char* previous = std::getenv("XDG_STATE_HOME"))
            savedStateHome = previous;
        ::setenv("XDG_STATE_HOME", (state / "nested").c_str(), 1);
        auto path = XdgPinsStateStore::defaultPath();
        ASSERT_TRUE(path) << path.error().description;
        file = *path;
    }
    // Puts the environment back as it was: the saved value is set again, or the variable is
    // removed if it was unset before.
    void TearDown() override {
        if (savedStateHome)
            ::setenv("XDG_STATE_HOME", savedStateHome->c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }

    // Each call makes a fresh store over the same file; reading through a new instance shows what
    // reached disk. Every instance appends to the shared `log`.
    XdgPinsStateStore open() {
        return XdgPinsStateStore(file, [this](const std::string& line) { log.push_back(line); });
    }

    test::TemporaryDirectory state{"quillet-state"};
    // Stays empty when XDG_STATE_HOME was unset before the test.
    std::optional<std::string> savedStateHome;
    fs::path file;
    std::vector<std::string> log;
};

// Only an absolute, non-empty XDG_STATE_HOME is used. A relative or empty one falls back to
// HOME/.local/state, and with no absolute base at all the result is empty.
TEST_F(XdgPinsStateStoreTest, ThePathFollowsTheStateHome) {
    EXPECT_EQ(file, state / "nested" / "quillet" / "pins.json");
    const struct {
        const char* stateHome;
        const char* home;
        std::optional<fs::path> expected;
    } cases[] = {
        {"/s", "/h", fs::path("/s/quillet/pins.json")},
        {nullptr, "/h", fs::path("/h/.local/state/quillet/pins.json")},
        {"relative/state", "/h", fs::path("/h/.local/state/quillet/pins.json")},
        {"", "/h", fs::path("/h/.local/state/quillet/pins.json")},
        {nullptr, nullptr, std::nullopt},
        {"relative", "also-relative", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto path = XdgPinsStateStore::pathFor(c.stateHome, c.home);
        // Turns the result into an optional path, so the cases with no path compare against
        // nullopt in the same expectation.
        EXPECT_EQ(path ? std::optional(*path) : std::nullopt, c.expected)
            << (c.stateHome ? c.stateHome : "(unset)");
    }
}

TEST_F(XdgPinsStateStoreTest, SavesPrivatelyAndReadsBack) {
    XdgPinsStateStore store = open();
    // A missing file loads as an empty list and logs nothing.
    EXPECT_TRUE(store.load().empty()) << "no file yet";

    const std::vector<SavedPin> pins = {clockPin(), screenCorner()};
    ASSERT_TRUE(store.save(pins));
    // The save created the quillet folder with mode 0700 and the file with mode 0600.
    EXPECT_EQ(modeOf(file.parent_path()), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);
    // A second store reads back what the first wrote, which proves the pins came from disk. The
    // empty log shows nothing was set aside.
    EXPECT_EQ(open().load(), pins);
    EXPECT_TRUE(log.empty());

    // Saving an empty list still writes a file rather than deleting it.
    ASSERT_TRUE(store.save({}));
    EXPECT_TRUE(fs::exists(file)) << "an empty list is a list";
    EXPECT_TRUE(open().load().empty());
}

TEST_F(XdgPinsStateStoreTest, ASaveReplacesTheFileWhole) {
    XdgPinsStateStore store = open();
    ASSERT_TRUE(store.save(std::vector{clockPin()}));
    const std::string before = pinsFileText(file);
    // A reader that opened the file before the save keeps reading the old content whole.
    std::ifstream reader(file, std::ios::binary);
    struct stat old {};
    ASSERT_EQ(::stat(file.c_str(), &old), 0);

    // The stream `reader` opened before this save still reads the earlier content afterwards.
    ASSERT_TRUE(store.save(std::vector{clockPin(), screenCorner()}));
    struct stat replaced {};
    ASSERT_EQ(::stat(file.c_str(), &replaced), 0);
    // A new inode shows the save wrote a separate file and renamed it over the path; the earlier
    // reader's handle keeps the old inode.
    EXPECT_NE(replaced.st_ino, old.st_ino) << "written in place rather than renamed over";
    std::stringstream oldText;
    oldText << reader.rdbuf();
    EXPECT_EQ(oldText.str(), before);
    EXPECT_EQ(entriesOf(file.parent_path()), std::vector<fs::path>{"pins.json"})
        << "no temporary file is left behind";
    EXPECT_EQ(modeOf(file), 0600u);
}

TEST_F(XdgPinsStateStoreTest, AFileThatCannotBeReadIsSetAside) {
    // Invalid inputs are made by editing valid serialized text, which relies on the serializer
    // writing `"key": value` with one space. The replaced lengths, 14 and 12, are the lengths of
    // the searched strings.
    const std::string valid = serializePinsState(std::vector{clockPin()});
    std::string stopped = valid;
    stopped.replace(stopped.find("\"frameRate\": 5"), 14, "\"frameRate\": 0");
    std::string later = valid;
    later.replace(later.find("\"version\": 1"), 12, "\"version\": 9");

    const struct {
        const char* name;
        std::string content;
        const char* reason;
    } cases[] = {
        {"not JSON", "{\"version\": 1, \"pins\": [", "is not a JSON object"},
        {"a later version", later, "is not of version 1"},
        {"a frame rate the app never sets", stopped, "\"frameRate\" is out of range"},
        {"too large", std::string(PinsStateLimits::maxFileBytes + 1, ' '), "is larger than"},
        {"empty", "", "is not a JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so after load the folder's single entry can only
        // be this case's set-aside copy.
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << c.content;
        log.clear();

        XdgPinsStateStore store = open();
        // Loading unreadable content returns no pins, renames the file to a "pins.json.corrupt-"
        // name with its bytes unchanged, and logs one line. That line names both paths and the
        // reason.
        EXPECT_TRUE(store.load().empty());
        const auto names = entriesOf(file.parent_path());
        ASSERT_EQ(names.size(), 1u);
        const fs::path aside = file.parent_path() / names[0];
        EXPECT_TRUE(names[0].string().starts_with("pins.json.corrupt-")) << names[0];
        EXPECT_EQ(pinsFileText(aside), c.content) << "kept as it was";
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(file.string()), std::string::npos) << log[0];
        EXPECT_NE(log[0].find(aside.string()), std::string::npos) << log[0];
        EXPECT_NE(log[0].find(c.reason), std::string::npos) << log[0];

        // Saving afterwards starts a new file and leaves the one set aside alone.
        ASSERT_TRUE(store.save(std::vector{screenCorner()}));
        EXPECT_EQ(open().load(), std::vector{screenCorner()});
        EXPECT_EQ(pinsFileText(aside), c.content);
    }
}

TEST_F(XdgPinsStateStoreTest, SomethingElseInTheFilesPlaceIsSetAsideToo) {
    fs::create_directories(file.parent_path());
    const fs::path elsewhere = state / "elsewhere.json";
    std::ofstream(elsewhere) << serializePinsState(std::vector{clockPin()});
    // A symbolic link to a valid pins file now sits at the pins path.
    fs::create_symlink(elsewhere, file);

    XdgPinsStateStore store = open();
    EXPECT_TRUE(store.load().empty()) << "a link is not followed";
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("cannot be read"), std::string::npos) << log[0];
    // symlink_status looks at the link itself, so this shows the link was moved away, not just
    // that its target is missing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    ASSERT_TRUE(store.save(std::vector{screenCorner()}));
    EXPECT_EQ(pinsFileText(elsewhere), serializePinsState(std::vector{clockPin()}))
        << "the link's target is never written";
}

TEST_F(XdgPinsStateStoreTest, ForgetRemovesTheFile) {
    XdgPinsStateStore store = open();
    // Forgetting when no file exists still succeeds.
    EXPECT_TRUE(store.forget()) << "nothing saved is no failure";
    ASSERT_TRUE(store.save(std::vector{clockPin()}));
    ASSERT_TRUE(store.forget());
    EXPECT_FALSE(fs::exists(file));
    // After forget a new store finds no pins, and neither call logged anything.
    EXPECT_TRUE(open().load().empty());
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace quillet
