/*
 * Checks the JSON preferences file against a temporary folder. Each kind of PreferenceValue must
 * come back with its own type, and typed reads through AppPreferencesDomain must see the stored
 * types. Saves create private folders and files without leaving temporary files behind.
 * Unreadable, too deep or too large files are renamed aside with one log line, and values the file
 * cannot hold are refused without touching disk. Symbolic links are saved through unless another
 * user owns them. Each open() builds a new store on the same path that logs into logLines, and
 * reopening is how a test sees what reached disk.
 */
#include "platform/linux/JsonPreferencesFile.h"

#include "core/preferences/AppPreferencesDomain.h"
#include "core/preferences/VindlePreferences.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace quillet {
namespace {

namespace fs = std::filesystem;

// {"x": [[...]]}: `levels` arrays inside the top-level object.
std::string nestedArrays(int levels) {
    // Example: levels 3 gives {"x": [[[]]]}. The surrounding object counts as one more level, so
    // the total nesting is levels + 1.
    const auto count = static_cast<std::size_t>(levels);
    return "{\"x\": " + std::string(count, '[') + std::string(count, ']') + "}";
}

class JsonPreferencesFileTest : public ::testing::Test {
protected:
    // These are only paths; nothing is created here, so tests can check when the store first makes
    // the folders.
    void SetUp() override {
        config = root / "config" / "quillet";
        file = config / "preferences.json";
    }

    JsonPreferencesFile open() { return open(file); }
    JsonPreferencesFile open(const fs::path& path) {
        // Every store built by the fixture sends its log lines to logLines, so tests can count how
        // often a failure was reported.
        return JsonPreferencesFile(path,
                                   [this](const std::string& line) { logLines.push_back(line); });
    }

    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::vector<std::string> namesIn(const fs::path& directory) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static unsigned mode(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }

    test::TemporaryDirectory directory{"quillet-prefs"};
    fs::path root = directory.path();
    fs::path config;
    fs::path file;
    std::vector<std::string> logLines;
};

TEST_F(JsonPreferencesFileTest, EveryTypeSurvivesARoundTripAsItsOwnType) {
    // Covers the int64 extremes, and whole-number doubles such as 45.0 that must stay doubles
    // rather than become integers. It also covers non-ASCII and escaped strings, and a string
    // shaped like the {"$data": ...} form that byte data is stored in. Byte data of lengths 0 to 4
    // exercises each base64 padding case.
    const std::pair<std::string, PreferenceValue> entries[] = {
        {"true", true},
        {"false", false},
        {"integer", std::int64_t{30}},
        {"negative", std::int64_t{-7}},
        {"largest", std::numeric_limits<std::int64_t>::max()},
        {"smallest", std::numeric_limits<std::int64_t>::min()},
        {"whole double", 45.0},
        {"zero double", 0.0},
        {"fraction", 0.1},
        {"huge", 1e300},
        {"tiny", -2.5e-300},
        {"placement", std::string("右")},
        {"empty string", std::string()},
        {"awkward string",
         std::string("quote \" backslash \\ newline \n tab \t {\"$data\":\"AA==\"}")},
        {"empty data", PreferenceData{}},
        {"one byte", PreferenceData{0xff}},
        {"two bytes", PreferenceData{0x00, 0x01}},
        {"three bytes", PreferenceData{0xfb, 0xff, 0x00}},
        {"four bytes", PreferenceData{0x00, 0x00, 0x00, 0x00}},
    };
    {
        // The block ends this store before reloading, so the values below are read from the file
        // by a new store.
        auto store = open();
        for (const auto& [key, value] : entries)
            ASSERT_TRUE(store.set(key, value)) << key;
    }
    const auto reloaded = open();
    for (const auto& [key, value] : entries)
        EXPECT_EQ(reloaded.object(key), value) << key;
    EXPECT_TRUE(logLines.empty());
}

TEST_F(JsonPreferencesFileTest, TypedReadsSeeTheStoredTypeThroughTheFile) {
    // 120 is written as a JSON integer and 0.25 as a double; hoverTriggerEnabled holds a string
    // rather than a flag.
    write(file, R"({"quietReminderStillThreshold": 120, "previewDelay": 0.25,
                    "hoverTriggerEnabled": "no", "captureFrameRate": 24.0})");
    // install returns the domain that was in place, which is put back at the end so other tests
    // are unaffected.
    auto previous = AppPreferencesDomain::install(std::make_shared<JsonPreferencesFile>(
        file, [this](const std::string& line) { logLines.push_back(line); }));
    // An integer is not a double: the typed read falls back to 45.
    EXPECT_EQ(VindlePreferences::quietReminderStillThreshold(), 45.0);
    EXPECT_EQ(VindlePreferences::previewDelay(), 0.25);
    EXPECT_TRUE(VindlePreferences::hoverTriggerEnabled());
    EXPECT_EQ(VindlePreferences::captureFrameRate(), 24);

    // Goes through the typed setter, which stores 120 in a form the typed read accepts, unlike the
    // hand-written integer above. A second file on the same path then reads 120.0.
    ASSERT_TRUE(VindlePreferences::setQuietReminderStillThreshold(120));
    AppPreferencesDomain::install(std::make_shared<JsonPreferencesFile>(file));
    EXPECT_EQ(VindlePreferences::quietReminderStillThreshold(), 120.0);
    AppPreferencesDomain::install(previous);
}

TEST_F(JsonPreferencesFileTest, NothingIsWrittenUntilAValueIsSet) {
    auto store = open();
    // Reading and removing an absent key succeed without creating anything, not even the config
    // folder.
    EXPECT_EQ(store.object("anything"), std::nullopt);
    ASSERT_TRUE(store.remove("anything"));
    EXPECT_FALSE(fs::exists(root / "config"));

    ASSERT_TRUE(store.set("menuThumbnails", false));
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(JsonPreferencesFileTest, SavedFileIsPrivateAndNoTemporaryFileStays) {
    auto store = open();
    ASSERT_TRUE(store.set("a", std::int64_t{1}));
    EXPECT_EQ(mode(file), 0600u);
    // Both folders the save created, not only the innermost, are private.
    EXPECT_EQ(mode(config), 0700u);
    EXPECT_EQ(mode(root / "config"), 0700u);

    // A file someone else created readable by everyone becomes private on the next save.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    // Several saves in a row. Afterwards the folder holds only preferences.json, so no temporary
    // file from any of them is left.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(store.set("b", std::int64_t{i}));
    ASSERT_TRUE(store.remove("a"));
    EXPECT_EQ(mode(file), 0600u);
    EXPECT_EQ(namesIn(config), std::vector<std::string>{"preferences.json"});
    // Parsing both sides ignores formatting: "a" is gone and "b" holds the last value written, 4.
    EXPECT_EQ(nlohmann::json::parse(contents(file)), nlohmann::json::parse(R"({"b": 4})"));
}

TEST_F(JsonPreferencesFileTest, EntriesOfUnknownShapeAreKeptButReadAsAbsent) {
    // Entries the store cannot map to a value: null, arrays, plain objects, a $data object with
    // bad base64 or an extra key, and an unsigned number above int64's maximum.
    const auto foreign = nlohmann::json::parse(R"({
        "nothing": null,
        "list": [1, "two"],
        "nested": {"x": 1},
        "notData": {"$data": "!!!!"},
        "dataAndMore": {"$data": "AA==", "y": 2},
        "beyondInt64": 18446744073709551615,
        "flag": true
    })");
    write(file, foreign.dump());
    auto store = open();
    for (const char* key : {"nothing", "list", "nested", "notData", "dataAndMore", "beyondInt64"})
        EXPECT_EQ(store.object(key), std::nullopt) << key;
    EXPECT_EQ(store.object("flag"), PreferenceValue(true));

    // Changing or removing other keys rewrites the file with the unknown entries kept as parsed. A
    // key of unknown shape, such as "list", can still be replaced by setting it.
    ASSERT_TRUE(store.set("flag", false));
    ASSERT_TRUE(store.set("list", std::string("replaced")));
    ASSERT_TRUE(store.remove("nested"));
    auto expected = foreign;
    expected["flag"] = false;
    expected["list"] = "replaced";
    expected.erase("nested");
    EXPECT_EQ(nlohmann::json::parse(contents(file)), expected);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(JsonPreferencesFileTest, UnusableFileIsMovedAsideWithOneLogLineAndDefaultsApply) {
    // Each case is text that must not be used as preferences: not JSON, a non-object root, invalid
    // UTF-8, too deep, or too large.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"not JSON", "{\"menuThumbnails\": fal"},
        {"empty", ""},
        {"array root", "[1, 2]"},
        {"string root", "\"menuThumbnails\""},
        {"invalid UTF-8", "{\"language\": \"\xff\xfe\"}"},
        // Valid JSON, but deep enough to overflow the stack of a recursive writer.
        {"nested 400,000 deep", nestedArrays(400'000)},
        {"nested one level too deep", nestedArrays(JsonPreferencesFile::maxNesting)},
        {"larger than the limit",
         "{\"s\": \"" + std::string(JsonPreferencesFile::maxFileBytes, 'a') + "\"}"},
    };
    for (const auto& c : cases) {
        // The config folder is removed between cases, so the one entry left after open is this
        // case's copy.
        fs::remove_all(config);
        logLines.clear();
        write(file, c.text);

        // Opening the store is what moves the file aside and logs. Reads then see no values, so
        // defaults apply.
        auto store = open();
        EXPECT_EQ(store.object("menuThumbnails"), std::nullopt) << c.name;
        EXPECT_EQ(store.object("language"), std::nullopt) << c.name;
        EXPECT_FALSE(fs::exists(file)) << c.name;
        const auto names = namesIn(config);
        ASSERT_EQ(names.size(), 1u) << c.name;
        ASSERT_TRUE(names[0].starts_with("preferences.json.corrupt-")) << names[0];
        const fs::path aside = config / names[0];
        EXPECT_EQ(contents(aside), c.text) << c.name;
        ASSERT_EQ(logLines.size(), 1u) << c.name;
        // The line carries the "quillet: " prefix and names both the original path and the copy.
        EXPECT_TRUE(logLines[0].starts_with("quillet: ")) << logLines[0];
        EXPECT_NE(logLines[0].find(file.string()), std::string::npos) << logLines[0];
        EXPECT_NE(logLines[0].find(aside.string()), std::string::npos) << logLines[0];

        // Saving afterwards starts a fresh file and leaves the moved one alone.
        ASSERT_TRUE(store.set("menuThumbnails", false)) << c.name;
        EXPECT_EQ(contents(aside), c.text) << c.name;
        EXPECT_EQ(open().object("menuThumbnails"), PreferenceValue(false)) << c.name;
    }
}

TEST_F(JsonPreferencesFileTest, FilesAtTheNestingAndSizeLimitsAreRead) {
    // The top-level object is the first level.
    write(file, nestedArrays(JsonPreferencesFile::maxNesting - 1));
    {
        // Setting a value rewrites the deep file. The parsed comparison shows the nested arrays
        // are kept alongside the new flag.
        auto store = open();
        ASSERT_TRUE(store.set("flag", true));
    }
    auto expected = nlohmann::json::parse(nestedArrays(JsonPreferencesFile::maxNesting - 1));
    expected["flag"] = true;
    EXPECT_EQ(nlohmann::json::parse(contents(file)), expected);

    const std::string prefix = "{\"s\": \"";
    // Example: the 7-byte prefix, plus maxFileBytes − 9 letters, plus the 2 closing bytes makes
    // exactly maxFileBytes. The limit itself is therefore accepted, while the 9-bytes-longer text
    // in the previous test is set aside.
    const std::string text =
        prefix + std::string(JsonPreferencesFile::maxFileBytes - prefix.size() - 2, 'a') + "\"}";
    ASSERT_EQ(text.size(), JsonPreferencesFile::maxFileBytes);
    write(file, text);
    const auto value = open().object("s");
    ASSERT_TRUE(value && std::holds_alternative<std::string>(*value));
    EXPECT_EQ(std::get<std::string>(*value).size(), text.size() - prefix.size() - 2);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(JsonPreferencesFileTest, ValueThatWouldOutgrowTheFileIsRefusedAndChangesNothing) {
    auto store = open();
    ASSERT_TRUE(store.set("note", std::string("short")));
    const std::string before = contents(file);

    // A string of maxFileBytes alone would make the file larger than the limit. set returns
    // invalidData before the value replaces "short" in memory or on disk.
    const Status refused = store.set("note", std::string(JsonPreferencesFile::maxFileBytes, 'x'));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::invalidData);
    EXPECT_EQ(store.object("note"), PreferenceValue(std::string("short")));
    // Byte data of the same length is refused too, since its encoded text in the file would be
    // longer still.
    ASSERT_FALSE(store.set("other", PreferenceData(JsonPreferencesFile::maxFileBytes)));
    EXPECT_EQ(store.object("other"), std::nullopt);
    EXPECT_EQ(contents(file), before);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(JsonPreferencesFileTest, FolderInPlaceOfTheFileIsMovedAsideToo) {
    // A folder with content occupies the file's path. Opening moves it aside with one log line,
    // and the path is then free for a save.
    fs::create_directories(file / "inside");
    auto store = open();
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(store.set("a", true));
    EXPECT_EQ(open().object("a"), PreferenceValue(true));
}

TEST_F(JsonPreferencesFileTest, RepeatedCorruptionNeverOverwritesAnEarlierCopy) {
    // Two broken files opened one after the other leave two copies with different names, neither
    // overwriting the other. The texts are compared as a sorted pair so the test does not depend
    // on how the copy names order.
    write(file, "first broken");
    (void)open();
    write(file, "second broken");
    (void)open();
    const auto names = namesIn(config);
    ASSERT_EQ(names.size(), 2u);
    std::vector<std::string> texts{contents(config / names[0]), contents(config / names[1])};
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"first broken", "second broken"}));
}

TEST_F(JsonPreferencesFileTest, UnreadableFileThatCannotBeMovedIsNeverSavedOver) {
    // The longest name a folder entry may have: the ".corrupt-<time>" name is too long
    // to exist, so the rename fails, even for root.
    const fs::path longFile = config / (std::string(250, 'p') + ".json");
    write(longFile, "not json");

    auto store = open(longFile);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_TRUE(logLines[0].starts_with("quillet: ")) << logLines[0];
    EXPECT_NE(logLines[0].find(longFile.string()), std::string::npos);

    // Because the unreadable file could not be moved, set does not write over it: it returns io,
    // keeps the value in memory, leaves the file as it was and logs a second line.
    const Status saved = store.set("a", true);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().code, ErrorCode::io);
    EXPECT_EQ(store.object("a"), PreferenceValue(true));
    EXPECT_EQ(contents(longFile), "not json");
    EXPECT_EQ(logLines.size(), 2u);
}

TEST_F(JsonPreferencesFileTest, FailedSaveReturnsAnErrorLogsOnceAndKeepsTheValueInMemory) {
    // Permission bits do not stop root, so the folder cannot be created because a
    // regular file sits where its parent should be.
    write(root / "config", "a file, not a folder");
    // Opening logs nothing here; only the failed save below produces a line.
    auto store = open();

    const Status saved = store.set("focusModeEnabled", true);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().code, ErrorCode::io);
    EXPECT_FALSE(saved.error().description.empty());
    // The value stays readable in memory even though the save failed.
    EXPECT_EQ(store.object("focusModeEnabled"), PreferenceValue(true));
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_TRUE(logLines[0].starts_with("quillet: ")) << logLines[0];
    EXPECT_EQ(contents(root / "config"), "a file, not a folder");
}

TEST_F(JsonPreferencesFileTest, FailedRenameRemovesTheTemporaryFile) {
    auto store = open();
    ASSERT_TRUE(store.set("a", true));
    // A non-empty folder now stands where the file goes, so the final rename fails
    // after the temporary file was written.
    fs::remove(file);
    // The previous file is replaced by a folder holding "blocker".
    write(file / "blocker", "x");

    const Status saved = store.set("a", false);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().code, ErrorCode::io);
    // The temporary file written before the failed rename is gone; only the blocking folder's name
    // remains.
    EXPECT_EQ(namesIn(config), std::vector<std::string>{"preferences.json"});
    EXPECT_EQ(logLines.size(), 1u);
}

TEST_F(JsonPreferencesFileTest, ValuesTheFileCannotHoldAreRefusedAndChangeNothing) {
    auto store = open();
    ASSERT_TRUE(store.set("kept", 2.0));
    const std::string before = contents(file);
    // NaN and infinity have no JSON number form, and "\xff" and the key "\xc3" are not valid
    // UTF-8. Each is refused with invalidData; neither memory nor file changes.
    const std::pair<std::string, PreferenceValue> refused[] = {
        {"kept", std::numeric_limits<double>::quiet_NaN()},
        {"kept", std::numeric_limits<double>::infinity()},
        {"kept", std::string("\xff")},
        {"\xc3", true},
    };
    for (const auto& [key, value] : refused) {
        const Status status = store.set(key, value);
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().code, ErrorCode::invalidData);
    }
    EXPECT_EQ(store.object("kept"), PreferenceValue(2.0));
    EXPECT_EQ(contents(file), before);
}

// Dotfiles kept in a repository: the settings file is a link into it, and stays one.
TEST_F(JsonPreferencesFileTest, LinkedFileIsSavedThroughTheLinkWhichStays) {
    const fs::path repository = root / "dotfiles" / "quillet";
    const fs::path target = repository / "preferences.json";
    const fs::path middle = config / "middle.json";
    const struct {
        const char* name;
        std::vector<std::pair<fs::path, fs::path>> links; // link, what it points at
    } cases[] = {
        {"absolute", {{file, target}}},
        {"relative", {{file, "../../dotfiles/quillet/preferences.json"}}},
        {"chain", {{file, "middle.json"}, {middle, target}}},
    };
    for (const auto& c : cases) {
        fs::remove_all(config);
        fs::create_directories(config);
        write(target, R"({"menuThumbnails": false})");
        // The target starts at 0644, so the 0600 check after the save shows the save set the
        // target's mode.
        ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
        for (const auto& [link, pointsAt] : c.links)
            fs::create_symlink(pointsAt, link);

        auto store = open();
        EXPECT_EQ(store.object("menuThumbnails"), PreferenceValue(false)) << c.name;
        ASSERT_TRUE(store.set("captureFrameRate", std::int64_t{24})) << c.name;

        // Every link is still a link with its original text, so the save wrote the final target
        // rather than replacing a link with a regular file.
        for (const auto& [link, pointsAt] : c.links) {
            EXPECT_TRUE(fs::is_symlink(link)) << c.name << ": " << link;
            EXPECT_EQ(fs::read_symlink(link), pointsAt) << c.name;
        }
        EXPECT_EQ(nlohmann::json::parse(contents(target)),
                  nlohmann::json::parse(R"({"menuThumbnails": false, "captureFrameRate": 24})"))
            << c.name;
        EXPECT_EQ(mode(target), 0600u) << c.name;
        // The repository folder holds only the target afterwards, so no temporary file stays
        // beside it.
        EXPECT_EQ(namesIn(repository), std::vector<std::string>{"preferences.json"}) << c.name;
        EXPECT_EQ(open().object("captureFrameRate"), PreferenceValue(std::int64_t{24})) << c.name;
    }
    EXPECT_TRUE(logLines.empty());
}

TEST_F(JsonPreferencesFileTest, LinkToAFileNotYetThereIsEmptyAndTheFirstSaveCreatesIt) {
    const fs::path target = root / "dotfiles" / "preferences.json";
    fs::create_directories(config);
    // The link points at a file that does not exist yet.
    fs::create_symlink(target, file);

    auto store = open();
    // A link to a missing file reads as empty and is not set aside; the log stays empty.
    EXPECT_TRUE(store.keys().empty());
    ASSERT_TRUE(store.set("language", std::string("fr")));
    // The first save creates the target with mode 0600 and leaves the link in place.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(mode(target), 0600u);
    EXPECT_EQ(open().object("language"), PreferenceValue(std::string("fr")));
    EXPECT_TRUE(logLines.empty());
}

// Whoever planted a link could send our writes anywhere the user may write: such a link is
// never followed, neither when reading nor when saving.
TEST_F(JsonPreferencesFileTest, LinkOwnedByAnotherUserIsSetAsideAndNeverFollowed) {
    const fs::path target = root / "elsewhere.json";
    write(target, R"({"menuThumbnails": false})");
    fs::create_directories(config);
    fs::create_symlink(target, file);
    // lchown changes the owner of the link itself. Giving it to uid 4242 needs root, so otherwise
    // the test is skipped.
    if (::lchown(file.c_str(), 4242, 4242) != 0)
        GTEST_SKIP() << "giving a link to another user needs root";

    auto store = open();
    // The target's value is not read; the link is renamed aside as a link, and one line mentions
    // another user.
    EXPECT_EQ(store.object("menuThumbnails"), std::nullopt);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("another user"), std::string::npos) << logLines[0];
    const auto names = namesIn(config);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(fs::is_symlink(config / names[0])) << "the link itself is set aside";

    // The save writes a new regular file at the path, and the target keeps its old content.
    ASSERT_TRUE(store.set("menuThumbnails", true));
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(contents(target), R"({"menuThumbnails": false})");

    // A link that changes hands after it was read is not saved through either.
    fs::remove(file);
    fs::create_symlink(target, file);
    // This store was opened while the link belonged to the user. Changing the owner afterwards
    // shows ownership is checked again at save time: the save fails with io, logs once and leaves
    // the target unchanged.
    auto linked = open();
    ASSERT_EQ(::lchown(file.c_str(), 4242, 4242), 0);
    logLines.clear();
    const Status refused = linked.set("menuThumbnails", true);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::io);
    EXPECT_EQ(logLines.size(), 1u);
    EXPECT_EQ(contents(target), R"({"menuThumbnails": false})");
}

// An absolute XDG_CONFIG_HOME is used even without HOME. An empty or relative value falls back to
// HOME/.config, and when neither gives an absolute base there is no path.
TEST(JsonPreferencesFilePathTest, ConfigFolderFollowsXdgRules) {
    const struct {
        const char* xdgConfigHome;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/cfg", "/home/u", "/cfg/quillet/preferences.json"},
        {nullptr, "/home/u", "/home/u/.config/quillet/preferences.json"},
        {"", "/home/u", "/home/u/.config/quillet/preferences.json"},
        {"relative/cfg", "/home/u", "/home/u/.config/quillet/preferences.json"},
        {"/cfg", nullptr, "/cfg/quillet/preferences.json"},
        {nullptr, nullptr, nullptr},
        {"", "", nullptr},
        {nullptr, "home", nullptr},
    };
    for (const auto& c : cases) {
        const auto path = JsonPreferencesFile::pathFor(c.xdgConfigHome, c.home);
        if (c.expected) {
            ASSERT_TRUE(path) << c.expected;
            EXPECT_EQ(path->string(), c.expected);
        } else {
            EXPECT_FALSE(path);
        }
    }
}

} // namespace
} // namespace quillet
