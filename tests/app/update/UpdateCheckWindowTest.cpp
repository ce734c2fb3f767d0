// The update check window over the real coordinator and update service, the fake desktop's
// network and workspace: what it shows in each state, its buttons, and a language switch.
#include "UpdateTestSupport.h"

#include "app/localization/L10n.h"
#include "app/update/UpdateCheckWindowController.h"
#include "app/update/UpdateSpinner.h"
#include "app/update/WorkspaceURLOpener.h"
#include "core/preferences/PreferenceNotifications.h"
#include "tests/app/catalog/MainThreadWait.h"
#include "tests/app/localization/LocalizationTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Fixture that wires the real chain: an UpdateService over the fake desktop's HTTP, a coordinator
// with the fixed clock and URL opener, and a window controller given current version "1.2.0".
// Members initialize in declaration order, so platform must precede service, service the
// coordinator, and the coordinator the window; reordering them would hand references to objects
// not yet built.
class UpdateCheckWindowTest : public ::testing::Test {
protected:
    // English is chosen before each test so that literal English expectations, such as the window
    // title, match.
    void SetUp() override { preferences.setLanguage("en"); }

    // The helpers below find widgets by object name rather than by layout position, so the
    // assertions survive layout changes but break if a name changes.
    QWidget& panel() { return window.window(); }
    QString title() { return panel().findChild<QLabel*>("title")->text(); }
    QString detail() { return panel().findChild<QLabel*>("detail")->text(); }
    QPushButton* primary() { return panel().findChild<QPushButton*>("primary"); }
    QPushButton* reopen() { return panel().findChild<QPushButton*>("reopen"); }
    QPushButton* closeButton() { return panel().findChild<QPushButton*>("close"); }
    UpdateSpinner* spinner() { return panel().findChild<UpdateSpinner*>("spinner"); }
    QLabel* icon() { return panel().findChild<QLabel*>("icon"); }
    // isVisibleTo(&panel) asks whether the widget would show with the panel, so a child's own
    // state is checked even while the panel itself is hidden.
    bool shown(QWidget* widget) { return widget->isVisibleTo(&panel()); }
    // L10n::text renders in whatever language is current, so expectations built with it follow a
    // language switch just as the window does.
    static QString text(const LocalizedMessage& shownMessage) { return L10n::text(shownMessage); }

    // Answers the waiting request with `answer`.
    void answer(Result<HttpResponse> reply) {
        // Every check asks for the same latest-release address, so one canned reply fits any of
        // them; asserting that exactly one request was delivered makes each call prove that a
        // single check was waiting.
        desktop.network().respond(test::latestRequest, std::move(reply));
        ASSERT_EQ(desktop.network().deliverPending(), 1u);
    }
    // Counts every recorded open attempt, failed ones included: after one failed open and one
    // successful open it is 2.
    std::size_t opens() const { return desktop.callCount("workspace.openUrl"); }

    ::quillet::test::ScopedPreferences preferences;
    FakeDesktop desktop;
    Platform platform = desktop.makePlatform();
    UpdateService service{*platform.http, test::serviceSettings()};
    test::FixedClock clock;
    WorkspaceURLOpener opener{*platform.workspace};
    UpdateCoordinator coordinator{service, clock, opener};
    UpdateCheckWindowController window{coordinator, "1.2.0"};
};

// The automatic startup check sends a request but never shows the window; only a manual check
// shows it, with a spinner and no icon or button until the answer lands.
TEST_F(UpdateCheckWindowTest, StaysHiddenUntilAManualCheckThenSpinsUntilTheAnswer) {
    coordinator.startup();
    EXPECT_FALSE(panel().isVisible()) << "the automatic check shows no window";
    // This reply only clears the startup request, so the manual check's request is the single
    // pending one when answer() next runs.
    answer(test::manifestAnswer("1.2"));

    coordinator.manualCheck();
    ASSERT_TRUE(panel().isVisible());
    EXPECT_EQ(panel().size(), QSize(640, 340));
    EXPECT_EQ(panel().windowTitle(), QStringLiteral("Quillet Update"));
    EXPECT_EQ(title(), text(message("正在检查更新…")));
    // The %@ placeholder is filled with the version string the controller was built with.
    EXPECT_EQ(detail(), text(message("正在连接 Kestrune 更新服务。\n当前版本：%@", "1.2.0")));
    EXPECT_TRUE(shown(spinner()));
    EXPECT_TRUE(spinner()->isSpinning());
    EXPECT_FALSE(shown(icon()));
    EXPECT_FALSE(shown(primary()));

    // A manifest version equal to the current version gives the up-to-date state: the spinner
    // stops and hides, the icon appears, and no button is offered.
    answer(test::manifestAnswer("1.2.0"));
    EXPECT_EQ(title(), QStringLiteral("Quillet is up to date"));
    EXPECT_EQ(detail(), text(message("当前安装的 %@ 已是最新版本。", "1.2.0")));
    EXPECT_FALSE(shown(spinner()));
    EXPECT_FALSE(spinner()->isSpinning());
    EXPECT_TRUE(shown(icon()));
    EXPECT_FALSE(shown(primary()));
    EXPECT_FALSE(shown(reopen()));
}

// A transport error shows the generic request-failed text rather than the raw error message, and
// the primary button becomes a fresh check.
TEST_F(UpdateCheckWindowTest, ATimedOutRequestFailsAndTheButtonChecksAgain) {
    coordinator.manualCheck();
    answer(std::unexpected(Error{ErrorCode::network, "the request timed out"}));
    EXPECT_EQ(title(), text(message("无法检查更新")));
    EXPECT_EQ(detail(), text(LocalizedMessage(MessageKey::requestFailed)));
    ASSERT_TRUE(shown(primary()));
    EXPECT_EQ(primary()->text(), text(message("重新检查")));

    QTest::mouseClick(primary(), Qt::LeftButton);
    // requests() keeps every request ever sent, so 2 means the click started exactly one new
    // check.
    EXPECT_EQ(desktop.network().requests().size(), 2u);
    EXPECT_TRUE(shown(spinner()));
}

// A known newer release outlives a later failed check: the title still offers 2.0, and the detail
// keeps the earlier text and appends the last-success time and the failure, each on its own line.
TEST_F(UpdateCheckWindowTest, AfterATransportFailureTheEarlierReleaseIsStillOffered) {
    coordinator.manualCheck();
    answer(test::manifestAnswer("2.0"));
    EXPECT_EQ(title(), text(message(MessageKey::updateAvailable, "2.0")));
    EXPECT_EQ(primary()->text(), text(message("下载更新")));
    const QString offered = detail();

    // Moving the clock puts the failed check at a different time from the success that
    // lastSuccessAt records.
    clock.time += std::chrono::hours(3);
    coordinator.manualCheck();
    answer(std::unexpected(Error{ErrorCode::network, "connection refused"}));
    EXPECT_EQ(title(), text(message(MessageKey::updateAvailable, "2.0")));
    const auto checkedAt = *coordinator.snapshot().lastSuccessAt;
    EXPECT_EQ(detail(), offered + "\n" + text(message(MessageKey::lastChecked, checkedAt)) + "\n" +
                            text(LocalizedMessage(MessageKey::requestFailed)));
    // The download button stays usable because the offered release is still there.
    EXPECT_TRUE(primary()->isEnabled());
}

// Two clicks and a direct performPrimaryAction give a single open: after the first, the primary
// button is disabled and relabelled, and reopening goes through the separate reopen button, which
// opens again on each click.
TEST_F(UpdateCheckWindowTest, DownloadOpensThePageOnceAndReopenOpensItAgain) {
    coordinator.manualCheck();
    answer(test::manifestAnswer("2.0"));
    QTest::mouseClick(primary(), Qt::LeftButton);
    QTest::mouseClick(primary(), Qt::LeftButton);
    window.performPrimaryAction();
    EXPECT_EQ(opens(), 1u);
    // The address opened is the manifest's downloadUrl, here the default x86Download.
    EXPECT_EQ(desktop.calls().back(), std::string("workspace.openUrl ") + test::x86Download);
    EXPECT_FALSE(primary()->isEnabled());
    EXPECT_EQ(primary()->text(), text(LocalizedMessage(MessageKey::updateOpened)));
    ASSERT_TRUE(shown(reopen()));
    EXPECT_EQ(reopen()->text(), text(LocalizedMessage(MessageKey::updateReopen)));

    QTest::mouseClick(reopen(), Qt::LeftButton);
    EXPECT_EQ(opens(), 2u);
}

// A failed open appends its own line to the end of the detail and leaves the same button enabled,
// so a second click retries; opens() counts both attempts.
TEST_F(UpdateCheckWindowTest, AFailedOpenSaysSoAndTheSameButtonTriesAgain) {
    coordinator.manualCheck();
    answer(test::manifestAnswer("2.0"));
    desktop.failCalls(FakeCall::workspaceOpenUrl, Error{ErrorCode::unavailable, "no xdg-open"});
    QTest::mouseClick(primary(), Qt::LeftButton);
    EXPECT_TRUE(detail().endsWith("\n" + text(LocalizedMessage(MessageKey::updateOpenFailed))));
    ASSERT_TRUE(primary()->isEnabled());

    // std::nullopt clears the injected failure so the next open succeeds.
    desktop.failCalls(FakeCall::workspaceOpenUrl, std::nullopt);
    QTest::mouseClick(primary(), Qt::LeftButton);
    EXPECT_EQ(opens(), 2u);
    EXPECT_EQ(primary()->text(), text(LocalizedMessage(MessageKey::updateOpened)));
}

// A download address on a host other than the service's origin turns the whole answer into an
// invalid-response failure, so nothing is ever opened and the primary action starts a new check
// instead.
TEST_F(UpdateCheckWindowTest, AnUntrustedDownloadAddressIsNeverOffered) {
    coordinator.manualCheck();
    answer(test::manifestAnswer(
        "2.0", "https://mirror.example/v1/releases/quillet-linux/download?architecture=x86_64"));
    EXPECT_EQ(title(), text(message("无法检查更新")));
    EXPECT_EQ(detail(), text(LocalizedMessage(MessageKey::invalidResponse)));
    window.performPrimaryAction();
    EXPECT_EQ(opens(), 0u);
    EXPECT_EQ(desktop.network().requests().size(), 2u) << "the button checks again instead";
}

// Table of further answers: a minimum OS of 99.1, above the 6.1.0 in the service settings, gives
// the incompatible state with that version in the detail; a 404 gives the no-release text in both
// labels; a 500 with an empty body gives the generic failure. Every case offers a fresh check.
TEST_F(UpdateCheckWindowTest, OtherResultsHaveTheirOwnTexts) {
    const std::string incompatible =
        R"({"version":"2.0","minimumOsVersion":"99.1","publishedAt":"2025-01-31 08:00:00",)"
        R"("downloadUrl":")" +
        std::string(test::x86Download) + R"("})";
    const struct {
        const char* name;
        Result<HttpResponse> reply;
        LocalizedMessage title;
        LocalizedMessage detail;
    } cases[] = {
        {"incompatible", HttpResponse{200, incompatible, test::latestRequest},
         LocalizedMessage(MessageKey::updateIncompatible),
         message(MessageKey::updateMinimumOS, "99.1")},
        {"no release", HttpResponse{404, R"({"error":"none"})", test::latestRequest},
         LocalizedMessage(MessageKey::updateNoRelease),
         LocalizedMessage(MessageKey::updateNoRelease)},
        {"server error", HttpResponse{500, "", test::latestRequest}, message("无法检查更新"),
         LocalizedMessage(MessageKey::requestFailed)},
    };
    // Each case starts its own check, and answer() insists on exactly one pending request, so
    // every reply is consumed before the next case begins.
    for (const auto& c : cases) {
        coordinator.manualCheck();
        answer(c.reply);
        EXPECT_EQ(title(), text(c.title)) << c.name;
        EXPECT_EQ(detail(), text(c.detail)) << c.name;
        EXPECT_TRUE(shown(primary())) << c.name;
        EXPECT_EQ(primary()->text(), text(message("重新检查"))) << c.name;
    }
}

// An unknown architecture needs no request at all: a separate service, coordinator and window are
// built on the same fake network, and the result arrives later rather than inside manualCheck,
// hence the wait for the state to leave checking.
TEST_F(UpdateCheckWindowTest, AProcessorWithoutReleasesAsksNothingAndSaysSo) {
    UpdateService unknownProcessor{*platform.http, test::serviceSettings("unknown")};
    UpdateCoordinator unsupported{unknownProcessor, clock, opener};
    UpdateCheckWindowController unsupportedWindow{unsupported, "1.2.0"};
    unsupported.manualCheck();
    ASSERT_TRUE(waitUntil([&] { return unsupported.snapshot().state != UpdateState::checking; }));
    QWidget& shownPanel = unsupportedWindow.window();
    EXPECT_EQ(shownPanel.findChild<QLabel*>("title")->text(),
              QStringLiteral("No release is published for this processor."));
    EXPECT_FALSE(shownPanel.findChild<QPushButton*>("primary")->isVisibleTo(&shownPanel));
    EXPECT_TRUE(desktop.network().requests().empty());
    // Pinning the English incompatible-OS text first keeps the inequality below meaningful: the
    // detail must be something other than that wording.
    EXPECT_EQ(text(LocalizedMessage(MessageKey::updateIncompatible)),
              QStringLiteral("This update requires a newer operating system."));
    EXPECT_NE(shownPanel.findChild<QLabel*>("detail")->text(),
              text(LocalizedMessage(MessageKey::updateIncompatible)));
}

// The Close button and the title bar's close box both report the hidden window to the coordinator,
// and the next manual check shows the window again.
TEST_F(UpdateCheckWindowTest, ClosingTellsTheCoordinatorAndTheNextManualCheckShowsItAgain) {
    coordinator.manualCheck();
    answer(test::manifestAnswer("1.2.0"));
    QTest::mouseClick(closeButton(), Qt::LeftButton);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_FALSE(coordinator.isWindowVisible());

    coordinator.manualCheck();
    EXPECT_TRUE(panel().isVisible());
    // This answers the second check so that no request is left pending when the window closes.
    answer(test::manifestAnswer("1.2.0"));
    // The title bar's close box too.
    panel().close();
    EXPECT_FALSE(coordinator.isWindowVisible());
}

// After the download page is opened, a language switch must re-render the window title, both
// buttons and both labels in the new language, keeping the opened state.
TEST_F(UpdateCheckWindowTest, ALanguageSwitchRendersEveryTextAgain) {
    coordinator.manualCheck();
    answer(test::manifestAnswer("2.0"));
    window.performPrimaryAction();
    EXPECT_EQ(closeButton()->text(), QStringLiteral("Close"));

    // The window re-renders when the notification is posted; the test posts it by hand right after
    // changing the preference.
    preferences.setLanguage("zh-Hans");
    NotificationCenter::defaultCenter().post(PreferenceNotification::appLanguageDidChange);
    EXPECT_EQ(panel().windowTitle(), QStringLiteral("Quillet 更新"));
    EXPECT_EQ(closeButton()->text(), QStringLiteral("关闭"));
    EXPECT_EQ(reopen()->text(), text(LocalizedMessage(MessageKey::updateReopen)));
    EXPECT_EQ(primary()->text(), text(LocalizedMessage(MessageKey::updateOpened)));
    EXPECT_EQ(title(), text(message(MessageKey::updateAvailable, "2.0")));
    // In the available state the detail lists the current version, the new version and a download
    // line, one per line.
    EXPECT_EQ(detail(),
              QStringLiteral("当前版本：1.2.0\n新版本：2.0\n下载适用于这台电脑的安装包。"));
}

} // namespace
} // namespace quillet
