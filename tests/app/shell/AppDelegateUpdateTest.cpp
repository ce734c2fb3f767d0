// The update check as the application wires it, over the fake desktop's network: the check at
// launch and its setting, the tray menu's update line and check item, the dot in the tray
// icon, the check for the command line, and the cancel at shutdown.
#include "app/localization/L10n.h"
#include "app/localization/LanguageController.h"
#include "app/settings/SettingsWindowController.h"
#include "app/shell/AppDelegate.h"
#include "app/statusmenu/VindleGlyph.h"
#include "core/preferences/VindlePreferences.h"
#include "tests/app/localization/LocalizationTestSupport.h"
#include "tests/app/update/UpdateTestSupport.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace quillet {
namespace {

// Fixture with its own preferences, desktop and platform, in Simplified Chinese, so that menu
// texts are compared through L10n.
class AppDelegateUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        preferences.setLanguage("zh-Hans");
        // Reloading after setting the language makes L10n use zh-Hans for this test.
        LanguageController::shared().reload(true);
    }
    // The delegate is released before the other members, so it never outlives the desktop whose
    // network it uses.
    void TearDown() override { delegate.reset(); }

    void launch() {
        // A returning user: the guide would cover what these tests look at.
        (void)VindlePreferences::setOnboardingCompleted(true);
        // Only the program name is passed, so no command-line action runs; test::serviceSettings()
        // sets the update service the checks ask.
        delegate = std::make_unique<AppDelegate>(platform, QStringList{QStringLiteral("quillet")},
                                                 test::serviceSettings());
        delegate->applicationDidFinishLaunching();
    }

    QMenu& menu() { return delegate->statusMenu().menu(); }
    UpdateController& updates() { return delegate->updateChecks(); }
    FakeNetwork& network() { return desktop.network(); }
    // Answers the one waiting request with `reply`.
    void answer(Result<HttpResponse> reply) {
        network().respond(test::latestRequest, std::move(reply));
        // Exactly one request must be delivered. A failed ASSERT here ends only this helper, not
        // the test.
        ASSERT_EQ(network().deliverPending(), 1u);
    }

    QAction* named(const char* name) {
        for (QAction* item : menu().actions())
            if (item->objectName() == QLatin1String(name))
                return item;
        return nullptr;
    }
    // The item is found by its tooltip, because its text changes to the "checking" message while a
    // check runs.
    QAction* checkItem() {
        for (QAction* item : menu().actions())
            if (item->toolTip() == L10n::text(message("检查更新…")))
                return item;
        return nullptr;
    }
    // The update line and its separator head the menu, and nothing else has those names.
    ::testing::AssertionResult updateLineOnTop() {
        const QList<QAction*> items = menu().actions();
        if (items.size() < 2)
            return ::testing::AssertionFailure() << "the menu has " << items.size() << " items";
        // The first item must be the enabled, non-separator update line, and the second must be
        // its named separator.
        if (items[0]->objectName() != QLatin1String(StatusMenuController::updatePrefixName) ||
            items[0]->isSeparator() || !items[0]->isEnabled())
            return ::testing::AssertionFailure()
                   << "first item: " << items[0]->text().toStdString();
        if (!items[1]->isSeparator() ||
            items[1]->objectName() !=
                QLatin1String(StatusMenuController::updatePrefixSeparatorName))
            return ::testing::AssertionFailure() << "no separator below the update line";
        return ::testing::AssertionSuccess();
    }
    bool hasNoUpdateLine() {
        return !named(StatusMenuController::updatePrefixName) &&
               !named(StatusMenuController::updatePrefixSeparatorName);
    }
    // The centre of the dot's place in the tray icon, at 1x and 2x.
    std::vector<QColor> dotPlacePixels() {
        const QIcon icon = delegate->statusMenu().statusIcon().icon();
        std::vector<QColor> pixels;
        for (int scale : {1, 2}) {
            const QImage image = icon.pixmap(QSize(22, 22), qreal(scale)).toImage();
            EXPECT_EQ(image.size(), QSize(22, 22) * scale);
            pixels.push_back(image.pixelColor(int(17.5 * scale), int(4.5 * scale)));
        }
        return pixels;
    }
    // The dot counts as shown only when both scales have the orange, and as absent only when
    // neither does; a mix fails both checks.
    bool iconHasDot() {
        const std::vector<QColor> pixels = dotPlacePixels();
        return std::ranges::all_of(
            pixels, [](QColor pixel) { return pixel.rgba() == VindleGlyph::updateOrange.rgba(); });
    }
    bool iconHasNoDot() {
        const std::vector<QColor> pixels = dotPlacePixels();
        return std::ranges::none_of(
            pixels, [](QColor pixel) { return pixel.rgba() == VindleGlyph::updateOrange.rgba(); });
    }
    QWidget& updateWindow() { return updates().window().window(); }
    QString updateWindowTitle() { return updateWindow().findChild<QLabel*>("title")->text(); }

    test::ScopedPreferences preferences;
    FakeDesktop desktop;
    Platform platform = desktop.makePlatform();
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateUpdateTest, TheLaunchCheckFindsANewerReleaseForTheMenuAndTheIcon) {
    launch();
    // The automatic launch check sends one request for test::latestRequest.
    ASSERT_EQ(network().requests().size(), 1u);
    EXPECT_EQ(network().requests()[0].url, test::latestRequest);
    ASSERT_NE(checkItem(), nullptr);
    EXPECT_EQ(checkItem()->text(), L10n::text(message("正在检查更新…")));
    EXPECT_TRUE(hasNoUpdateLine());
    EXPECT_TRUE(iconHasNoDot());

    answer(test::manifestAnswer("2.0"));
    ASSERT_TRUE(updateLineOnTop());
    QAction* line = menu().actions()[0];
    EXPECT_EQ(line->text(), L10n::text(message(MessageKey::updateAvailable, "2.0")));
    EXPECT_EQ(line->toolTip(), line->text());
    EXPECT_FALSE(line->icon().isNull());
    EXPECT_EQ(line->font().weight(), QFont::DemiBold);
    EXPECT_EQ(checkItem()->text(), L10n::text(message("检查更新…")));
    EXPECT_TRUE(iconHasDot());
    EXPECT_FALSE(updateWindow().isVisible()) << "the launch check shows no window";

    // A rendering made afterwards starts with the line too.
    delegate->statusMenu().renderInitialMenu(message("选择窗口即可固定为小窗"));
    EXPECT_TRUE(updateLineOnTop());
    EXPECT_EQ(std::ranges::count_if(menu().actions(),
                                    [](QAction* item) {
                                        return item->objectName() ==
                                               QLatin1String(
                                                   StatusMenuController::updatePrefixName);
                                    }),
              1);
}

TEST_F(AppDelegateUpdateTest, TheLineFollowsEveryCheckWhileTheMenuIsOpen) {
    launch();
    menu().popup(QPoint(10, 10));
    ASSERT_TRUE(menu().isVisible());
    answer(test::manifestAnswer("2.0"));
    ASSERT_TRUE(updateLineOnTop());

    // While a check runs nothing is offered.
    checkItem()->trigger();
    EXPECT_TRUE(hasNoUpdateLine());
    EXPECT_TRUE(iconHasNoDot());
    menu().popup(QPoint(10, 10));

    // The earlier release is offered again when the service cannot be reached.
    answer(std::unexpected(Error{ErrorCode::network, "connection refused"}));
    ASSERT_TRUE(menu().isVisible());
    ASSERT_TRUE(updateLineOnTop());
    // The cached text includes the time of the last successful check, taken from the coordinator's
    // snapshot.
    const auto checkedAt = *updates().coordinator().snapshot().lastSuccessAt;
    EXPECT_EQ(menu().actions()[0]->text(),
              L10n::text(message(MessageKey::updateCachedAvailable, "2.0", checkedAt)));
    EXPECT_TRUE(iconHasDot());

    // An answer that cannot be trusted offers nothing, not even the earlier release.
    updates().coordinator().manualCheck();
    answer(test::manifestAnswer(
        "2.0", "https://mirror.example/v1/releases/quillet-linux/download?architecture=x86_64"));
    EXPECT_TRUE(menu().isVisible());
    EXPECT_TRUE(hasNoUpdateLine());
    EXPECT_TRUE(iconHasNoDot());
    // The check item's text goes back to its idle wording after the rejected answer.
    EXPECT_EQ(checkItem()->text(), L10n::text(message("检查更新…")));
}

TEST_F(AppDelegateUpdateTest, TheUpdateLineShowsTheKnownReleaseWithoutAskingAgain) {
    launch();
    answer(test::manifestAnswer("2.0"));
    ASSERT_NE(named(StatusMenuController::updatePrefixName), nullptr);
    named(StatusMenuController::updatePrefixName)->trigger();
    EXPECT_TRUE(updateWindow().isVisible());
    EXPECT_EQ(updateWindowTitle(), L10n::text(message(MessageKey::updateAvailable, "2.0")));
    // Triggering the line shows the known release; the request count stays at the launch's one.
    EXPECT_EQ(network().requests().size(), 1u);
}

TEST_F(AppDelegateUpdateTest, TheSettingDecidesTheLaunchCheckAndTheMenuItemAlwaysChecks) {
    struct Case {
        bool automatic;
        std::size_t requestsAtLaunch;
    };
    // Each case builds its own desktop and delegate, so the request count starts at zero and the
    // launch check depends only on the setting.
    for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.automatic ? "automatic check on" : "automatic check off");
        ASSERT_TRUE(VindlePreferences::setAutomaticUpdateCheck(c.automatic));
        FakeDesktop fresh;
        Platform freshPlatform = fresh.makePlatform();
        AppDelegate app(freshPlatform, {QStringLiteral("quillet")}, test::serviceSettings());
        app.applicationDidFinishLaunching();
        EXPECT_EQ(fresh.network().requests().size(), c.requestsAtLaunch);
        // Answering first clears any launch check; with the setting off, nothing is pending and
        // nothing is delivered.
        fresh.network().respond(test::latestRequest, test::manifestAnswer("1.2.0"));
        fresh.network().deliverPending();

        QAction* check = nullptr;
        for (QAction* item : app.statusMenu().menu().actions())
            if (item->text() == L10n::text(message("检查更新…")))
                check = item;
        ASSERT_NE(check, nullptr);
        check->trigger();
        // The menu item sends a request whatever the setting, and it shows the update window in
        // its checking state.
        EXPECT_EQ(fresh.network().requests().size(), c.requestsAtLaunch + 1);
        QWidget& window = app.updateChecks().window().window();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.findChild<QLabel*>("title")->text(), L10n::text(message("正在检查更新…")));
        EXPECT_EQ(check->text(), L10n::text(message("正在检查更新…")));
        // The window is closed before the iteration's delegate is destroyed.
        window.close();
    }
}

TEST_F(AppDelegateUpdateTest, ACommandLineCheckJoinsTheRunningOneAndHearsItsOutcome) {
    launch();
    std::vector<UpdateController::CheckOutcome> heard;
    // Both calls wait on the check that launch started: no second request is sent, and each
    // callback hears the same outcome.
    updates().checkForUpdates([&](const auto& outcome) { heard.push_back(outcome); });
    updates().checkForUpdates([&](const auto& outcome) { heard.push_back(outcome); });
    EXPECT_TRUE(heard.empty()) << "no answer before the service's";
    EXPECT_EQ(network().requests().size(), 1u) << "the launch check is joined, not repeated";

    answer(test::manifestAnswer("2.0"));
    ASSERT_EQ(heard.size(), 2u);
    for (const auto& outcome : heard) {
        EXPECT_EQ(outcome.snapshot.state, UpdateState::available);
        ASSERT_TRUE(outcome.availableRelease);
        EXPECT_EQ(outcome.availableRelease->version, "2.0");
    }

    heard.clear();
    updates().checkForUpdates([&](const auto& outcome) { heard.push_back(outcome); });
    // An HTTP 500 gives a failed snapshot whose failure message key is requestFailed.
    answer(HttpResponse{500, "", test::latestRequest});
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].snapshot.state, UpdateState::failed);
    ASSERT_TRUE(heard[0].snapshot.failure);
    EXPECT_EQ(heard[0].snapshot.failure->message.key, MessageKey::requestFailed);
}

TEST_F(AppDelegateUpdateTest, ShutdownCancelsTheRunningCheck) {
    launch();
    std::vector<UpdateController::CheckOutcome> heard;
    updates().checkForUpdates([&](const auto& outcome) { heard.push_back(outcome); });
    ASSERT_EQ(network().pendingCount(), 1u);

    // Termination cancels the pending request, puts the coordinator back to idle and tells the
    // waiting callback once.
    delegate->applicationWillTerminate();
    EXPECT_EQ(network().pendingCount(), 0u) << "the request is cancelled";
    EXPECT_EQ(updates().coordinator().snapshot().state, UpdateState::idle);
    ASSERT_EQ(heard.size(), 1u) << "a waiting command hears that the check ended";
    EXPECT_EQ(heard[0].snapshot.state, UpdateState::idle);
    EXPECT_EQ(network().deliverPending(), 0u);
    delegate.reset();
}

TEST_F(AppDelegateUpdateTest, TheSettingsWindowsStatusLineFollowsTheCheck) {
    launch();
    delegate->showSettings(SettingsTab::about);
    auto status = [&] {
        return delegate->settingsWindow()->window().findChild<QLabel*>("update-status");
    };
    ASSERT_NE(status(), nullptr);
    // The About tab's status label follows the coordinator, from checking to available.
    EXPECT_EQ(status()->text(), L10n::text(message("正在检查更新…")));
    answer(test::manifestAnswer("2.0"));
    EXPECT_EQ(status()->text(), L10n::text(message(MessageKey::updateAvailable, "2.0")));
}

} // namespace
} // namespace quillet
