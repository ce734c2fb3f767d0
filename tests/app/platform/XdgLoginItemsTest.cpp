// The autostart entry against a temporary configuration directory: written, read back,
// removed, and refused where nothing can be written.
#include "platform/linux/XdgLoginItems.h"

#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quillet {
namespace {

namespace fs = std::filesystem;

// Reads the whole file into a string.
std::string contentOf(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class XdgLoginItemsTest : public ::testing::Test {
protected:
    test::TemporaryDirectory config{"quillet-autostart"};
    // Not created by the fixture; registering must create it.
    fs::path autostart = config / "autostart";
    // Every test in this fixture uses the same program path.
    XdgLoginItems items{autostart, "/opt/quillet/bin/quillet"};
};

TEST_F(XdgLoginItemsTest, SwitchingOnWritesTheEntryAndOffRemovesIt) {
    // Nothing has been written yet, so the entry counts as not registered.
    EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);

    ASSERT_TRUE(items.registerLoginItem());
    EXPECT_EQ(items.status(), LoginItemStatus::enabled);
    // The entry is written as quillet.desktop inside the autostart directory.
    const std::string entry = contentOf(autostart / "quillet.desktop");
    EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
    // The program path appears quoted on the Exec line.
    EXPECT_NE(entry.find("\nExec=\"/opt/quillet/bin/quillet\"\n"), std::string::npos) << entry;
    // Written through a temporary file: nothing else is left in the directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(autostart), fs::directory_iterator()), 1);
    // Registering again replaces the entry.
    EXPECT_TRUE(items.registerLoginItem());

    // Unregistering deletes the file and status goes back to notRegistered.
    ASSERT_TRUE(items.unregisterLoginItem());
    EXPECT_FALSE(fs::exists(autostart / "quillet.desktop"));
    EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);
    // Off when already off succeeds.
    EXPECT_TRUE(items.unregisterLoginItem());
}

TEST_F(XdgLoginItemsTest, AnEntrySwitchedOffByTheDesktopReadsAsNeedingApproval) {
    // Writes entries directly, as the desktop would, without going through registerLoginItem.
    fs::create_directories(autostart);
    for (const char* line : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        // Each pass overwrites the same file, so each line is checked on its own.
        std::ofstream(autostart / "quillet.desktop")
            << "[Desktop Entry]\nType=Application\nExec=quillet\n"
            << line << "\n";
        // An entry that exists but is switched off reads as requiresApproval, not as enabled or
        // notRegistered.
        EXPECT_EQ(items.status(), LoginItemStatus::requiresApproval) << line;
    }
}

TEST_F(XdgLoginItemsTest, AProgramPathIsQuotedSoTheEntryRunsExactlyIt) {
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/quillet", R"(Exec="/usr/bin/quillet")"},
        {"/home/a b/quillet", R"(Exec="/home/a b/quillet")"},
        // Reserved characters are escaped for the quoting, then backslashes for the value.
        {"/tmp/$x`y\"z/quillet", R"(Exec="/tmp/\\$x\\`y\\"z/quillet")"},
        {"/tmp/back\\slash/q", R"(Exec="/tmp/back\\\\slash/q")"},
        {"/tmp/100%/q", R"(Exec="/tmp/100%%/q")"},
    };
    for (const auto& c : cases) {
        // desktopEntry is used on its own here, without writing any file.
        const auto entry = XdgLoginItems::desktopEntry(c.path);
        ASSERT_TRUE(entry) << c.path;
        EXPECT_NE(entry->find(std::string("\n") + c.exec + "\n"), std::string::npos)
            << c.path << "\n"
            << *entry;
    }
    // A path with a line break cannot fit on one Exec line and gets no entry at all.
    EXPECT_FALSE(XdgLoginItems::desktopEntry("/tmp/line\nbreak"));
}

TEST_F(XdgLoginItemsTest, WhereNothingCanBeWrittenTheSwitchFailsAndNothingIsLeft) {
    std::vector<std::pair<std::string, fs::path>> places;
    // A file where the directory should be.
    std::ofstream(config / "file");
    // Creating the directory fails because its parent is a regular file.
    places.emplace_back("a file in the way", config / "file" / "autostart");
    // A file system nobody may write, root included.
    places.emplace_back("a read-only file system", "/proc/self/autostart");
    // A read-only directory (root may write anyway, so only for other users).
    if (::geteuid() != 0) {
        fs::create_directories(config / "locked");
        // Mode 0555 lets the directory be read and entered but not written.
        ASSERT_EQ(::chmod((config / "locked").c_str(), 0555), 0);
        places.emplace_back("a read-only directory", config / "locked");
    }
    // Each place must fail with io and a description, and must not read as enabled afterwards.
    for (const auto& [name, directory] : places) {
        XdgLoginItems refused(directory, "/usr/bin/quillet");
        const Status written = refused.registerLoginItem();
        ASSERT_FALSE(written) << name;
        EXPECT_EQ(written.error().code, ErrorCode::io) << name;
        EXPECT_FALSE(written.error().description.empty()) << name;
        EXPECT_NE(refused.status(), LoginItemStatus::enabled) << name;
    }
    if (::geteuid() != 0) {
        ::chmod((config / "locked").c_str(), 0755);
        // Empty shows that the failed write left no temporary file behind.
        EXPECT_TRUE(fs::is_empty(config / "locked"));
    }
}

TEST(XdgLoginItemsPlaceTest, TheDirectoryFollowsTheConfigurationHome) {
    // The first argument stands for XDG_CONFIG_HOME and the second for HOME; an absolute
    // configuration home is used as it is.
    EXPECT_EQ(XdgLoginItems::autostartDirectoryFor("/x/config", "/home/u"),
              fs::path("/x/config/autostart"));
    // With no configuration home, the path falls back to .config inside HOME.
    EXPECT_EQ(XdgLoginItems::autostartDirectoryFor(nullptr, "/home/u"),
              fs::path("/home/u/.config/autostart"));
    // A relative XDG_CONFIG_HOME is ignored, as the base directory rules say.
    EXPECT_EQ(XdgLoginItems::autostartDirectoryFor("config", "/home/u"),
              fs::path("/home/u/.config/autostart"));
    // With neither value there is no directory, and the result is nullopt.
    EXPECT_EQ(XdgLoginItems::autostartDirectoryFor(nullptr, nullptr), std::nullopt);

    // Built with no directory, the item reports notFound and cannot be registered.
    XdgLoginItems nowhere(std::nullopt, "/usr/bin/quillet");
    EXPECT_EQ(nowhere.status(), LoginItemStatus::notFound);
    EXPECT_EQ(nowhere.registerLoginItem().error().code, ErrorCode::unavailable);
}

} // namespace
} // namespace quillet
