// The window catalog over the fake desktop: which windows are offered, in which order, the
// lookup by id, labels and thumbnails.
#include "app/catalog/WindowCatalog.h"
#include "core/preferences/AppPreferencesDomain.h"
#include "core/preferences/LanguagePreference.h"
#include "core/preferences/VindlePreferences.h"
#include "platform/fake/FakeDesktop.h"
#include "tests/app/catalog/MainThreadWait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillet {
namespace {

// The fixture launches three applications: 300 "Zeta", 301 "alpha", and 302 "Beta" with no bundle
// identifier. Helpers wait up to 5 s for an answer and return an internal "no answer" error on
// timeout.
class WindowCatalogTest : public testing::Test {
protected:
    void SetUp() override {
        desktop.launchApplication({300, "Zeta", "org.example.zeta", {}});
        desktop.launchApplication({301, "alpha", "org.example.alpha", {}});
        desktop.launchApplication({302, "Beta", {}, {}});
    }

    WindowId open(ProcessId pid, std::optional<std::string> title,
                  Rect frame = {100, 100, 640, 480}) {
        return desktop.openWindow({.pid = pid, .frame = frame, .title = std::move(title)});
    }

    Result<std::vector<WindowRecord>> shareable() {
        std::optional<Result<std::vector<WindowRecord>>> answer;
        catalog.shareableWindows(&receiver, [&](auto&& result) { answer = std::move(result); });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(fail(ErrorCode::internal, "no answer"));
    }

    Result<std::optional<WindowRecord>> byId(WindowId id) {
        std::optional<Result<std::optional<WindowRecord>>> answer;
        catalog.window(id, &receiver, [&](auto result) { answer = std::move(result); });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(fail(ErrorCode::internal, "no answer"));
    }

    Result<std::vector<WindowCatalog::MenuWindow>> menu(int iconPixelSize) {
        std::optional<Result<std::vector<WindowCatalog::MenuWindow>>> answer;
        catalog.menuWindows(iconPixelSize, &receiver,
                            [&](auto&& result) { answer = std::move(result); });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(fail(ErrorCode::internal, "no answer"));
    }

    static std::vector<WindowId> ids(const std::vector<WindowRecord>& windows) {
        std::vector<WindowId> result;
        for (const auto& w : windows)
            result.push_back(w.id);
        return result;
    }

    FakeDesktop desktop;
    Platform platform = desktop.makePlatform();
    SerialWorker worker;
    QObject receiver;
    // The catalog is given this process's id and WindowCatalog::ownBundleIdentifier as its own
    // identity.
    WindowCatalog catalog{*platform.windowServer, *platform.capture, worker,
                          OwnApplicationIdentity{desktop.ownProcessId(),
                                                 std::string(WindowCatalog::ownBundleIdentifier)}};
};

TEST_F(WindowCatalogTest, OffersPinnableWindowsSortedByApplicationThenTitle) {
    // Opened back to front: the last one opened is the frontmost.
    const WindowId alphaB = open(301, "b");
    // Both windows have the same application and title, so only the window server's order can
    // separate them; the one opened later is nearer the front.
    const WindowId zetaSecondCopy = open(300, "same");
    const WindowId zetaFirstCopy = open(300, "same");
    const WindowId zetaA = open(300, "A");
    const WindowId betaX = open(302, "x");
    const WindowId alphaA = open(301, "a");

    // Each window opened from here on is absent from the expected list. Reasons include being 119
    // wide, having no title or an empty title, being minimised, being on another desktop, being a
    // desktop element, or belonging to this process, the helper, the Dock application, or no
    // running application.
    open(300, "small", {0, 0, 119, 400});
    open(300, std::nullopt);
    open(300, "");
    open(301, "Agent — chatgpt COMPUTER use");
    const WindowId minimised = open(301, "minimised");
    desktop.setWindowMinimized(minimised, true);
    const WindowId elsewhere = open(302, "elsewhere");
    desktop.setWindowOnCurrentDesktop(elsewhere, false);
    desktop.launchApplication({desktop.ownProcessId(), "Quillet", std::nullopt, {}});
    open(desktop.ownProcessId(), "Mini window");
    desktop.launchApplication({400, "Helper", std::string("quillet"), {}});
    open(400, "Helper window");
    desktop.launchApplication({401, "Dock", std::nullopt, {}});
    open(401, "Dock");
    desktop.openWindow(
        {.pid = 302, .frame = {0, 0, 1440, 900}, .title = "Desktop", .isDesktopElement = true});
    // A window without a running application has no owner and is dropped.
    open(999, "orphan");

    auto windows = shareable();
    ASSERT_TRUE(windows) << windows.error().description;
    // "Beta" < "Zeta" < "alpha" by code point; "A" < "same"; equal keys keep the window
    // server's front-to-back order.
    EXPECT_EQ(ids(*windows),
              (std::vector<WindowId>{betaX, zetaA, zetaFirstCopy, zetaSecondCopy, alphaA, alphaB}));
}

TEST_F(WindowCatalogTest, WindowsWithEveryUnusualTitleAreSortedByCodePoint) {
    // All four windows belong to one application, so the titles alone decide the order by code
    // point: "Zed" (Z, 0x5A), then "emile" (e, 0x65), then "Émile" (É, 0xC9), then the CJK title.
    const WindowId accented = open(300, "Émile");
    const WindowId lower = open(300, "emile");
    const WindowId upper = open(300, "Zed");
    const WindowId cjk = open(300, "窗口");
    auto windows = shareable();
    ASSERT_TRUE(windows);
    EXPECT_EQ(ids(*windows), (std::vector<WindowId>{upper, lower, accented, cjk}));
}

TEST_F(WindowCatalogTest, ServiceFailuresArePassedOnUnchanged) {
    open(300, "a");
    // Refused capture access reaches the caller as permissionDenied.
    desktop.refuseScreenCapture();
    auto refused = shareable();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::permissionDenied);
    desktop.grantScreenCapture();

    const Error broken{ErrorCode::unavailable, "no window manager publishes the window list"};
    // A failing list call must come back as an error equal to the one the fake returned, with both
    // code and text unchanged.
    desktop.failCalls(FakeCall::windowServerShareableWindows, broken);
    auto failed = shareable();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), broken);

    desktop.failCalls(FakeCall::windowServerShareableWindow, broken);
    auto lookup = byId(100);
    ASSERT_FALSE(lookup);
    EXPECT_EQ(lookup.error(), broken);
}

// The status menu's rows: however many windows, one list read and icons read by window id, one
// window per application, then the others of those that had none; never a list per row.
TEST_F(WindowCatalogTest, MenuWindowsCarryTheirApplicationsIconReadByWindowId) {
    // Each application's icon colour, and its second-window colour, is a distinct value, so a
    // row's sampled pixel shows which icon it got.
    constexpr std::uint32_t black = 0xff000000u;
    auto appIcon = [&](int app) { return black + std::uint32_t(app); };
    auto secondWindowIcon = [&](int app) { return black + 0x100u + std::uint32_t(app); };
    // Applications come in threes: an icon of its own; no icon at all; no icon but on the
    // second window.
    for (int app = 0; app < 20; ++app) {
        // Of the 20 applications, 7 (app % 3 == 0) have their own icon, 7 (== 1) have none, and 6
        // (== 2) have an icon only on their second window.
        const ProcessId pid = 400 + app;
        desktop.launchApplication({pid,
                                   "App " + std::to_string(10 + app),
                                   {},
                                   app % 3 == 0 ? std::optional(appIcon(app)) : std::nullopt});
        open(pid, "first");
        desktop.openWindow(
            {.pid = pid,
             .frame = {100, 100, 640, 480},
             .title = "second",
             .iconColour = app % 3 == 2 ? std::optional(secondWindowIcon(app)) : std::nullopt});
    }
    // Clearing the call log makes the counts below cover only the menu request.
    desktop.clearCalls();

    const auto rows = menu(30);
    ASSERT_TRUE(rows) << rows.error().description;
    // The 40 rows are 2 windows for each of 20 applications. The names "App 10" to "App 29" all
    // have two digits, so sorting by name keeps numeric order, and "first" sorts before "second".
    ASSERT_EQ(rows->size(), 40u);
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const auto& row = (*rows)[i];
        const int app = int(i / 2);
        EXPECT_EQ(row.window.owningApplication->name, "App " + std::to_string(10 + app));
        EXPECT_EQ(row.window.title, i % 2 == 0 ? "first" : "second");
        if (app % 3 == 1) {
            EXPECT_FALSE(row.icon) << i;
            continue;
        }
        ASSERT_TRUE(row.icon) << i;
        EXPECT_EQ(row.icon->width, 30);
        EXPECT_EQ(row.icon->pixel(15, 15), app % 3 == 0 ? appIcon(app) : secondWindowIcon(app))
            << "every window of an application shows the same icon: " << i;
    }
    EXPECT_EQ(desktop.callCount("windowServer.shareableWindows"), 1u);
    std::vector<std::string> iconReads;
    std::ranges::copy_if(desktop.calls(), std::back_inserter(iconReads), [](const auto& call) {
        return call.starts_with("windowServer.windowIcons");
    });
    // The first read takes one window for each of the 20 applications at 30 pixels. The second
    // covers the 13 applications (7 + 6) that got no icon and reads their other window.
    EXPECT_EQ(iconReads, (std::vector<std::string>{"windowServer.windowIcons 20 30",
                                                   "windowServer.windowIcons 13 30"}));
}

TEST_F(WindowCatalogTest, FindsAnyOnScreenWindowByIdButNotHiddenOrUnknownOnes) {
    const WindowId tiny = open(300, "tiny", {10, 10, 50, 50});
    const WindowId untitled = open(300, std::nullopt);
    const WindowId minimised = open(300, "minimised");
    desktop.setWindowMinimized(minimised, true);

    struct Case {
        const char* name;
        WindowId id;
        bool found;
    };
    // A lookup by id accepts windows that the shareable list drops, such as tiny or untitled ones.
    // A minimised or unknown window gives a successful result holding nothing, not an error.
    for (const Case& c : {Case{"50 x 50", tiny, true}, Case{"untitled", untitled, true},
                          Case{"minimised", minimised, false}, Case{"unknown", 4711, false}}) {
        SCOPED_TRACE(c.name);
        auto found = byId(c.id);
        ASSERT_TRUE(found) << found.error().description;
        ASSERT_EQ(found->has_value(), c.found);
        if (c.found) {
            EXPECT_EQ((*found)->id, c.id);
        }
    }
    auto tinyRecord = byId(tiny);
    ASSERT_TRUE(tinyRecord && *tinyRecord);
    // The found record carries the window's frame unchanged.
    EXPECT_EQ((*tinyRecord)->frame, (Rect{10, 10, 50, 50}));
}

// A mini window is a window like any other to the window server; by id it must never come
// back as something to pin, or a mini window of a mini window appears.
TEST_F(WindowCatalogTest, OwnWindowsAreRefusedByIdWithTheReason) {
    desktop.launchApplication({desktop.ownProcessId(), "Quillet", std::nullopt, {}});
    // The title looks like any other window's label; the refusal comes from the owner being this
    // process.
    const WindowId miniWindow = open(desktop.ownProcessId(), "Zeta — a");
    const auto found = byId(miniWindow);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().code, ErrorCode::permissionDenied);
    EXPECT_NE(found.error().description.find("Quillet's own"), std::string::npos);
}

TEST_F(WindowCatalogTest, AnswersGoNowhereOnceTheReceiverIsGone) {
    const WindowId id = open(300, "a");
    const auto record = byId(id);
    ASSERT_TRUE(record && *record);
    auto gone = std::make_unique<QObject>();
    bool answered = false;
    catalog.shareableWindows(gone.get(), [&](auto) { answered = true; });
    catalog.window(id, gone.get(), [&](auto) { answered = true; });
    catalog.thumbnail(**record, {10, 10}, gone.get(), [&](auto) { answered = true; });
    gone.reset();
    // drain ensures all three requests have been handled. sendPostedEvents then flushes any
    // answers already queued, which must all be dropped.
    ASSERT_TRUE(drain(worker));
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(answered);
}

TEST_F(WindowCatalogTest, ThumbnailIsAskedAtTwiceThePointSizeTruncated) {
    const WindowId id = open(300, "a", {0, 0, 400, 300});
    auto record = byId(id);
    ASSERT_TRUE(record && *record);
    std::optional<Result<PixelImage>> image;
    desktop.clearCalls();
    // The requested size is twice the point size, truncated: 40.7 × 2 = 81.4 becomes 81, and 30.6
    // × 2 = 61.2 becomes 61.
    catalog.thumbnail(**record, {40.7, 30.6}, &receiver,
                      [&](Result<PixelImage> result) { image = std::move(result); });
    EXPECT_FALSE(image) << "answers come through the event loop, never inside the call";
    ASSERT_TRUE(waitUntil([&] { return image.has_value(); }));
    EXPECT_EQ(desktop.callCount("capture.thumbnail"), 1u);
    EXPECT_EQ(desktop.calls().back(), "capture.thumbnail " + std::to_string(id) + " 81x61");
    ASSERT_TRUE(*image) << image->error().description;
    EXPECT_EQ((*image)->width, 81);

    // With the window destroyed, the same record now gets notFound from the capture service.
    desktop.destroyWindow(id);
    image.reset();
    catalog.thumbnail(**record, {40, 30}, &receiver,
                      [&](Result<PixelImage> result) { image = std::move(result); });
    ASSERT_TRUE(waitUntil([&] { return image.has_value(); }));
    ASSERT_FALSE(*image);
    EXPECT_EQ(image->error().code, ErrorCode::notFound);
}

// Swaps out the installed preference store for the duration of each test, then sets simplified
// Chinese so that the fallback texts come from that catalog. TearDown puts the previous store
// back.
class WindowDisplayNameTest : public testing::Test {
protected:
    void SetUp() override {
        previous = AppPreferencesDomain::install(nullptr);
        ASSERT_TRUE(VindlePreferences::setLanguage(AppLanguage::simplifiedChinese));
    }
    void TearDown() override { AppPreferencesDomain::install(previous); }

    std::shared_ptr<PreferenceStore> previous;
};

TEST_F(WindowDisplayNameTest, FallsBackToTheCatalogTexts) {
    struct Case {
        std::optional<std::string> application;
        std::optional<std::string> title;
        QString label;
    };
    // A missing application or a missing title is replaced by its catalog fallback text, and the
    // two parts are always joined by " — ".
    const Case cases[] = {
        {"Editor", "Report.txt", QStringLiteral("Editor — Report.txt")},
        {std::nullopt, std::nullopt, QStringLiteral("未知应用 — 无标题窗口")},
        {std::nullopt, "Report.txt", QStringLiteral("未知应用 — Report.txt")},
        {"Editor", std::nullopt, QStringLiteral("Editor — 无标题窗口")},
        // An empty title stays empty.
        {"Editor", "", QStringLiteral("Editor — ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        WindowRecord record;
        record.title = c.title;
        // Only cases with an application name get an owning application record, with pid 300 and
        // no bundle identifier.
        if (c.application)
            record.owningApplication = ApplicationRecord{300, *c.application, std::nullopt};
        EXPECT_EQ(WindowCatalog::displayName(record), c.label);
    }
}

} // namespace
} // namespace quillet
