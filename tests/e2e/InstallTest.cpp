// Quillet as `cmake --install` lays it out: the program, its language tables, a desktop entry
// and an icon where a Linux desktop looks for them; the installed program runs on its own,
// shows its tray icon and takes its texts from the installed tables.
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/TestProcess.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace quillet::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string contents(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
        const char* build = std::getenv("QUILLET_BUILD_DIR");
        ASSERT_TRUE(build) << "QUILLET_BUILD_DIR comes from ctest";
        // Inside the build tree, so the installed program has nothing of the build next to it.
        prefix = fs::path(build) / "e2e-install";
        fs::remove_all(prefix);
        const auto installed =
            runCommand({"cmake", "--install", build, "--prefix", prefix.string()}, 120s);
        ASSERT_EQ(installed.exitCode, 0) << installed.output;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(prefix, ignored);
    }

    XTestDisplay display;
    fs::path prefix;
};

TEST_F(InstallTest, TheInstalledProgramShowsItsTrayIconAndFindsItsLanguageTables) {
    const fs::path program = prefix / "bin" / "quillet";
    ASSERT_TRUE(fs::is_regular_file(program));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/quillet/QuilletLocalization.bundle" /
                                    "de.lproj/Localizable.strings"));
    EXPECT_FALSE(fs::exists(prefix / "bin" / "QuilletLocalization.bundle"))
        << "the tables belong in share/, not next to the program";
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor/scalable/apps/quillet.svg"));
    const std::string entry = contents(prefix / "share/applications/quillet.desktop");
    EXPECT_NE(entry.find("\nExec=quillet\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=quillet\n"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("NoDisplay"), std::string::npos) << "a user starts Quillet from menus";

    const auto source =
        TestClient::start(display, {"--color", "20a040", "--size", "400x300", "--pos", "200,200",
                                    "--no-title", "--class", "Sample"});
    auto quillet = QuilletProcess::start({}, {{"LANGUAGE", "de"}}, program);
    ASSERT_TRUE(quillet.waitForEmbeddedTrayIcon(display)) << "the installed program has no icon";

    // A window without a title is named "<application> — <untitled window>" in the interface
    // language (Qt adds the program's name); without its tables the program could not say it
    // in German.
    const auto pinned = QuilletProcess::run({"pin-window", std::to_string(source.window())},
                                            quillet.configHome(), {}, program);
    ASSERT_EQ(pinned.exitCode, 0) << pinned.output;
    const auto mini = quillet.waitForMiniWindow(display);
    ASSERT_TRUE(mini) << "no mini window appeared";
    const auto title = display.text(*mini, "_NET_WM_NAME").value_or("");
    EXPECT_TRUE(title.starts_with("Sample \u2014 Unbenanntes Fenster")) << title;
}

} // namespace
} // namespace quillet::e2e
