// The guide as a new user meets it: it opens by itself at the first start, a click on its
// next button walks through the pages, finishing with "don't show again" ticked keeps it
// away at the next start, and `quillet onboarding` brings it back. Each page shows its own
// words and picture in English and in Chinese; a guide that another window covers stops
// painting; on a server without Composite its permission page says capture is missing and
// why. What the guide shows is read from `quillet stats`, which states it while it is open.
#include "tests/e2e/harness/ExtraSession.h"
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace quillet::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The guide's fixed size, in pixels at the session's scale of 1.
constexpr int guideWidth = 920;
constexpr int guideHeight = 720;
// The next button's right half, from the window's bottom-right corner: inside the button
// whether it reads "Next" or "Get Started".
constexpr int nextButtonFromRight = 32 + 20;
constexpr int nextButtonFromBottom = 24 + 14;

// Quillet's managed top-level window of the guide's size, once it is viewable.
std::optional<xcb_window_t> viewableGuide(XTestDisplay& display, pid_t pid) {
    for (xcb_window_t client : display.clientList()) {
        const auto pids = display.cardinals(client, "_NET_WM_PID");
        if (pids.empty() || pid_t(pids.front()) != pid || !display.isViewable(client))
            continue;
        const auto area = rootGeometry(display, client);
        if (area && int(area->width) == guideWidth && int(area->height) == guideHeight)
            return client;
    }
    return std::nullopt;
}

std::optional<xcb_window_t> waitForGuide(XTestDisplay& display, pid_t pid) {
    std::optional<xcb_window_t> guide;
    display.waitUntil([&] { return (guide = viewableGuide(display, pid)).has_value(); }, 10s);
    return guide;
}

// A click on the next button. xdotool's synchronous move never returns when the pointer is
// already there, so every other click lands a few pixels to the left.
void clickNext(const Rect& guide, int index) {
    clickAt(int(guide.x + guide.width) - nextButtonFromRight - (index % 2) * 4,
            int(guide.y + guide.height) - nextButtonFromBottom);
}

// A copy under /tmp for a person to look at, whatever the screenshot directory.
void keepScreenshot(const std::string& name) {
    const fs::path saved = saveScreenshot(name);
    const fs::path kept = fs::path("/tmp") / (name + ".png");
    if (saved != kept) {
        std::error_code ignored;
        fs::copy_file(saved, kept, fs::copy_options::overwrite_existing, ignored);
    }
}

// The guide's lines of `quillet stats` ("Guide page: 2 of 6" as {"Guide page", "2 of 6"});
// the permission lines, which repeat, under "Guide permission 1", "Guide permission 2".
std::map<std::string, std::string>
guideStatistics(const QuilletProcess& quillet,
                const std::map<std::string, std::string>& environment = {}) {
    const auto result = QuilletProcess::run({"stats"}, quillet.configHome(), environment);
    std::map<std::string, std::string> facts;
    std::istringstream lines(result.output);
    int permission = 0;
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(": ");
        if (!line.starts_with("Guide ") || colon == std::string::npos)
            continue;
        std::string key = line.substr(0, colon);
        if (key == "Guide permission")
            key += " " + std::to_string(++permission);
        facts[key] = line.substr(colon + 2);
    }
    return facts;
}

// How often the illustration has been painted, from "playing, painted 214 times".
std::optional<std::uint64_t> paintsOf(const std::map<std::string, std::string>& facts) {
    const auto found = facts.find("Guide illustration");
    if (found == facts.end())
        return std::nullopt;
    const auto at = found->second.find("painted ");
    if (at == std::string::npos)
        return std::nullopt;
    return std::stoull(found->second.substr(at + 8));
}

bool isPlaying(const std::map<std::string, std::string>& facts) {
    const auto found = facts.find("Guide illustration");
    return found != facts.end() && found->second.starts_with("playing");
}

std::string readSettingsText(const fs::path& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), {}};
}

TEST(OnboardingTest, FirstStartShowsTheGuideAndFinishingItKeepsItAway) {
    XTestDisplay display;
    ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";

    auto quillet = QuilletProcess::startWithSettings(std::nullopt, {}, {{"LANGUAGE", "en"}});
    auto guide = waitForGuide(display, quillet.pid());
    ASSERT_TRUE(guide) << "the guide did not open at the first start";
    // The illustration plays for a moment before the picture is taken.
    std::this_thread::sleep_for(1500ms);
    keepScreenshot("onboarding-first-page");

    const auto area = rootGeometry(display, *guide);
    ASSERT_TRUE(area);
    for (int page = 1; page < 6; ++page)
        clickNext(*area, page);
    std::this_thread::sleep_for(700ms);
    ASSERT_TRUE(viewableGuide(display, quillet.pid())) << "the guide closed before its last page";
    keepScreenshot("onboarding-permission-page");

    // "Get Started" with the box ticked, as it starts.
    clickNext(*area, 6);
    EXPECT_TRUE(display.waitUntil([&] { return !viewableGuide(display, quillet.pid()); }, 5s))
        << "finishing did not close the guide";
    const fs::path settings = quillet.configHome() / "quillet" / "preferences.json";
    EXPECT_TRUE(display.waitUntil([&] {
        return readSettingsText(settings).find("\"onboardingCompleted\": true") !=
               std::string::npos;
    })) << readSettingsText(settings);

    // The command line reopens it on its first page.
    const auto reopened = QuilletProcess::run({"onboarding"}, quillet.configHome());
    EXPECT_EQ(reopened.exitCode, 0);
    EXPECT_TRUE(waitForGuide(display, quillet.pid())) << "quillet onboarding did not reopen it";

    // The next start, with the settings the first one saved, shows no guide.
    const fs::path kept =
        fs::temp_directory_path() / ("quillet-onboarding-" + std::to_string(::getpid()) + ".json");
    std::error_code copied;
    fs::copy_file(settings, kept, fs::copy_options::overwrite_existing, copied);
    ASSERT_FALSE(copied) << "the first start saved no settings";
    EXPECT_EQ(quillet.processHandle().stop(), 0);
    quillet = QuilletProcess::startWithSettings(kept);
    fs::remove(kept);
    // A command sent before the instance holds its lock would start a Quillet of its own.
    ASSERT_TRUE(quillet.waitForEmbeddedTrayIcon(display)) << "the second start did not come up";
    // The instance answers a command only after its launch, which is when the guide opens.
    ASSERT_TRUE(display.waitUntil([&] {
        return QuilletProcess::run({"arrange"}, quillet.configHome()).exitCode == 0;
    })) << "the second start does not answer";
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(viewableGuide(display, quillet.pid())) << "the guide came back";
}

TEST(OnboardingTest, GuideInSimplifiedChineseReachesItsPermissionPage) {
    XTestDisplay display;
    ASSERT_TRUE(display.isConnected());

    auto quillet = QuilletProcess::startWithSettings(std::nullopt, {}, {{"LANGUAGE", "zh_CN"}});
    auto guide = waitForGuide(display, quillet.pid());
    ASSERT_TRUE(guide);
    std::this_thread::sleep_for(1500ms);
    keepScreenshot("onboarding-zh-Hans-first-page");
    const auto area = rootGeometry(display, *guide);
    ASSERT_TRUE(area);
    for (int page = 1; page < 6; ++page)
        clickNext(*area, page);
    std::this_thread::sleep_for(700ms);
    ASSERT_TRUE(viewableGuide(display, quillet.pid()));
    keepScreenshot("onboarding-zh-Hans-permission-page");
}

TEST(OnboardingTest, FirstStartForTheSettingsShowsNoGuide) {
    XTestDisplay display;
    ASSERT_TRUE(display.isConnected());

    auto quillet = QuilletProcess::startWithSettings(std::nullopt, {"--settings"});
    ASSERT_TRUE(quillet.waitForEmbeddedTrayIcon(display)) << "Quillet did not come up";
    ASSERT_TRUE(display.waitUntil([&] {
        return QuilletProcess::run({"arrange"}, quillet.configHome()).exitCode == 0;
    })) << "Quillet does not answer";
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(viewableGuide(display, quillet.pid()));
}

// The scene's area inside the guide, from its top-left corner: below the page's title and
// text, above its caption.
constexpr int sceneTop = 230;
constexpr int sceneBottom = 560;

// Rows of the scene that show a picture: the guide's background is a vertical gradient, so a
// blank area has one colour along each row.
int rowsWithAPicture(XTestDisplay& display, const Rect& guide) {
    int rows = 0;
    for (int y = sceneTop; y <= sceneBottom; y += 30) {
        std::set<std::uint32_t> colours;
        for (int x = 60; x < guideWidth - 60; x += 20) {
            if (const auto pixel = display.pixelAt(int(guide.x) + x, int(guide.y) + y))
                colours.insert(*pixel);
        }
        if (colours.size() >= 3)
            ++rows;
    }
    return rows;
}

// The guide's window alone, for a person to look at.
void saveGuidePicture(const Rect& guide, const std::string& name) {
    const fs::path path = fs::path("/tmp") / (name + ".png");
    const std::string area = std::to_string(int(guide.width)) + "x" +
                             std::to_string(int(guide.height)) + "+" +
                             std::to_string(int(guide.x)) + "+" + std::to_string(int(guide.y));
    const auto saved =
        runCommand({"import", "-window", "root", "-crop", area, "+repage", path.string()});
    EXPECT_EQ(saved.exitCode, 0) << "cannot save " << path;
}

TEST(OnboardingTest, EveryPageShowsItsTitleAndPictureInEnglishAndChinese) {
    XTestDisplay display;
    ASSERT_TRUE(display.isConnected());
    const struct {
        const char* language;
        const char* fileName;
        std::array<const char*, 6> titles;
    } languages[] = {
        {"en",
         "en",
         {"① Pin a Window Quickly", "② Quick Preview", "③ Bring Back the Original from the Preview",
          "④ Focus Mode", "⑤ Two Ways to Resize a Mini Window",
          "⑥ Permissions and Common Settings"}},
        {"zh_CN",
         "zh-Hans",
         {"① 快速固定一个窗口", "② 快速预览", "③ 在预览中接回原窗口", "④ 专注模式",
          "⑤ 调整小窗大小的两种方式", "⑥ 完成权限与常用设置"}},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.language);
        // Away from where the last language's clicks left it (see clickNext).
        xdotool({"mousemove", "0", "0"});
        auto quillet =
            QuilletProcess::startWithSettings(std::nullopt, {}, {{"LANGUAGE", language.language}});
        const auto guide = waitForGuide(display, quillet.pid());
        ASSERT_TRUE(guide);
        const auto area = rootGeometry(display, *guide);
        ASSERT_TRUE(area);
        for (int page = 1; page <= 6; ++page) {
            SCOPED_TRACE(page);
            const std::string expected = std::to_string(page) + " of 6";
            std::map<std::string, std::string> facts;
            ASSERT_TRUE(display.waitUntil([&] {
                facts = guideStatistics(quillet);
                return facts["Guide page"] == expected;
            })) << "the guide did not reach page "
                << page;
            EXPECT_EQ(facts["Guide title"], language.titles[std::size_t(page - 1)]);
            if (page < 6) {
                // Playing and painted more than once: the picture is on screen and moving.
                EXPECT_TRUE(display.waitUntil([&] {
                    facts = guideStatistics(quillet);
                    return isPlaying(facts) && paintsOf(facts).value_or(0) > 3;
                })) << facts["Guide illustration"];
                EXPECT_GE(rowsWithAPicture(display, *area), 3) << "the scene looks blank";
            } else {
                EXPECT_FALSE(facts.contains("Guide illustration"));
                EXPECT_FALSE(facts["Guide permission 1"].empty());
            }
            saveGuidePicture(*area, "onboarding-" + std::string(language.fileName) + "-" +
                                        std::to_string(page));
            if (page < 6)
                clickNext(*area, page);
        }
    }
}

TEST(OnboardingTest, ACoveredGuideStopsPaintingUntilItShowsAgain) {
    XTestDisplay display;
    ASSERT_TRUE(display.isConnected());
    auto quillet = QuilletProcess::startWithSettings(std::nullopt, {}, {{"LANGUAGE", "en"}});
    const auto guide = waitForGuide(display, quillet.pid());
    ASSERT_TRUE(guide);
    const auto frame = display.outerFrame(*guide);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(display.waitUntil([&] { return paintsOf(guideStatistics(quillet)) > 3; }));

    // A larger window over the whole guide, frame and all.
    const auto cover = TestClient::start(
        display,
        {"--size",
         std::to_string(int(frame->width) + 200) + "x" + std::to_string(int(frame->height) + 200),
         "--pos", std::to_string(int(frame->x) - 100) + "," + std::to_string(int(frame->y) - 100),
         "--title", "cover"});
    const auto covering = display.outerFrame(cover.window());
    ASSERT_TRUE(covering && covering->contains(*frame)) << "the client does not cover the guide";
    std::map<std::string, std::string> facts;
    ASSERT_TRUE(display.waitUntil([&] {
        facts = guideStatistics(quillet);
        return !isPlaying(facts);
    })) << "the covered guide still plays: "
        << facts["Guide illustration"];
    const auto paused = paintsOf(facts);
    ASSERT_TRUE(paused);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(paintsOf(guideStatistics(quillet)), paused) << "the covered guide painted";

    // Moved aside, a corner of the guide shows again: it plays and paints.
    xdotool({"windowmove", std::to_string(cover.window()), std::to_string(int(frame->x) + 200),
             std::to_string(int(frame->y) + 200)});
    EXPECT_TRUE(display.waitUntil([&] {
        facts = guideStatistics(quillet);
        return isPlaying(facts) && paintsOf(facts) > paused;
    })) << "the guide did not resume: "
        << facts["Guide illustration"];
}

TEST(OnboardingTest, WithoutCompositeThePermissionPageSaysCaptureIsMissingAndWhy) {
    ExtraSession session({"--without", "COMPOSITE"});
    ASSERT_TRUE(session.isRunning());
    const EnteredSession entered(session);
    XTestDisplay display;
    ASSERT_TRUE(display.isConnected());

    auto environment = session.environment();
    environment["LANGUAGE"] = "en";
    auto quillet = QuilletProcess::startWithSettings(std::nullopt, {}, environment);
    const std::string notice = "The X server doesn’t offer the Composite extension, so window "
                               "contents can’t be captured.";
    quillet.expectOnStderr("quillet: " + notice);
    // Qt's: without Composite the server offers no 32-bit visual for translucent windows.
    quillet.expectOnStderr("quillet: Falling back to using screens root_visual\\.");
    const auto guide = waitForGuide(display, quillet.pid());
    ASSERT_TRUE(guide) << "the guide did not open at the first start";
    const auto area = rootGeometry(display, *guide);
    ASSERT_TRUE(area);
    for (int page = 1; page < 6; ++page)
        clickNext(*area, page);

    std::map<std::string, std::string> facts;
    ASSERT_TRUE(display.waitUntil([&] {
        facts = guideStatistics(quillet, environment);
        return facts["Guide page"] == "6 of 6";
    })) << "the guide did not reach its permission page";
    EXPECT_EQ(facts["Guide permission 1"], "Screen Recording: Not Granted. " + notice);
    EXPECT_TRUE(facts["Guide permission 2"].ends_with(": Granted."))
        << "window control needs no Composite: " << facts["Guide permission 2"];
    saveGuidePicture(*area, "onboarding-without-composite");
}

} // namespace
} // namespace quillet::e2e
