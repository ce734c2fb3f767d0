// What the update check window shows for each state of the coordinator.
#include "core/updates/UpdateCheckPresentation.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quillet {
namespace {

using namespace std::chrono_literals;

// This is the offer used wherever a row for an available update is expected. needsNewerKernel
// differs only in its minimum OS value, which the incompatible row puts into its detail.
const ValidatedRelease offered{
    "9.0", "6.1", "x86_64",
    "https://releases.quillet.app/v1/releases/quillet-linux/download?architecture=x86_64"};
const ValidatedRelease needsNewerKernel{"9.0", "15.2", "x86_64", offered.downloadURL};
// A fixed instant, used as the last success time, so the expected last-checked line can be built
// from the same value.
const auto checkedAt = std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + 9h;

// Only the snapshot and the running version "1.2.0" are set here. availableRelease,
// isCachedRelease and downloadIntent keep their defaults. So the "up to date" case passes a
// release in the snapshot and still expects the up-to-date row, because nothing is offered.
UpdateCheckFacts factsFor(UpdateState state, std::optional<ValidatedRelease> release = {},
                          std::optional<SafeServiceError> failure = {}) {
    UpdateCheckFacts facts;
    facts.snapshot.state = state;
    facts.snapshot.release = std::move(release);
    facts.snapshot.failure = std::move(failure);
    facts.runningVersion = "1.2.0";
    return facts;
}

// These are the fallbacks when nothing is offered. A failure with nothing recorded, and available
// without a release, both show the invalid-response detail. Incompatible without a release repeats
// its title as the detail. Only the idle and checking rows set the first flag after the symbol.
// The up-to-date, unsupported-processor, idle and checking rows clear the second flag.
TEST(UpdateCheckPresentationTest, EachStateWithoutAnOfferHasItsRow) {
    const LocalizedMessage recheck = message("重新检查");
    // Only this error's message reaches the row as its detail. Its other fields do not change what
    // is expected.
    const SafeServiceError busy{LocalizedMessage(MessageKey::requestFailed), 30, "busy", false};
    const struct {
        const char* name;
        UpdateCheckFacts facts;
        UpdateCheckPresentation expected;
    } cases[] = {
        {"up to date",
         factsFor(UpdateState::upToDate, offered),
         {message("Quillet 已是最新版本"),
          {message("当前安装的 %@ 已是最新版本。", "1.2.0")},
          UpdateSymbol::upToDate,
          false,
          false,
          true,
          recheck,
          false}},
        {"failed",
         factsFor(UpdateState::failed, std::nullopt, busy),
         {message("无法检查更新"),
          {busy.message},
          UpdateSymbol::warning,
          false,
          true,
          true,
          recheck,
          false}},
        {"failed with nothing recorded",
         factsFor(UpdateState::failed),
         {message("无法检查更新"),
          {LocalizedMessage(MessageKey::invalidResponse)},
          UpdateSymbol::warning,
          false,
          true,
          true,
          recheck,
          false}},
        {"available without a release",
         factsFor(UpdateState::available),
         {message("无法检查更新"),
          {LocalizedMessage(MessageKey::invalidResponse)},
          UpdateSymbol::warning,
          false,
          true,
          true,
          recheck,
          false}},
        {"incompatible",
         factsFor(UpdateState::incompatible, needsNewerKernel),
         {LocalizedMessage(MessageKey::updateIncompatible),
          {message(MessageKey::updateMinimumOS, "15.2")},
          UpdateSymbol::warning,
          false,
          true,
          true,
          recheck,
          false}},
        {"incompatible without a release",
         factsFor(UpdateState::incompatible),
         {LocalizedMessage(MessageKey::updateIncompatible),
          {LocalizedMessage(MessageKey::updateIncompatible)},
          UpdateSymbol::warning,
          false,
          true,
          true,
          recheck,
          false}},
        {"no release",
         factsFor(UpdateState::noRelease),
         {LocalizedMessage(MessageKey::updateNoRelease),
          {LocalizedMessage(MessageKey::updateNoRelease)},
          UpdateSymbol::information,
          false,
          true,
          true,
          recheck,
          false}},
        {"unsupported processor",
         factsFor(UpdateState::unsupportedProcessor),
         {message("没有为此处理器发布的版本。"),
          {message("没有为此处理器发布的版本。")},
          UpdateSymbol::information,
          false,
          false,
          true,
          recheck,
          false}},
        {"idle",
         factsFor(UpdateState::idle),
         {message("正在检查更新…"),
          {message("正在连接 Kestrune 更新服务。\n当前版本：%@", "1.2.0")},
          UpdateSymbol::none,
          true,
          false,
          true,
          recheck,
          false}},
        {"checking",
         factsFor(UpdateState::checking),
         {message("正在检查更新…"),
          {message("正在连接 Kestrune 更新服务。\n当前版本：%@", "1.2.0")},
          UpdateSymbol::none,
          true,
          false,
          true,
          recheck,
          false}},
    };
    // The whole presentation value is compared at once. Streaming the case name identifies which
    // row differs.
    for (const auto& c : cases)
        EXPECT_EQ(presentUpdateCheck(c.facts), c.expected) << c.name;
}

// Every case here offers the same release and varies only the download phase. An idle intent reads
// the same as no intent. While opening, the third flag is cleared. Once opened, the button text
// becomes the updateOpened message and the last flag is set. A failed open appends the
// open-failure message after the detail and keeps the usual download button.
TEST(UpdateCheckPresentationTest, AnOfferFollowsTheDownloadPhase) {
    const LocalizedMessage download = message("下载更新");
    const LocalizedMessage detail =
        message("当前版本：%@\n新版本：%@\n下载适用于这台电脑的安装包。", "1.2.0", "9.0");
    const LocalizedMessage title = message(MessageKey::updateAvailable, "9.0");
    // Each intent is tied to the offered release's identity, with user action 1. Only the phase
    // changes from case to case.
    const auto intent = [](DownloadPhase phase) {
        return DownloadIntent{releaseIdentity(offered), 1, phase};
    };
    const struct {
        const char* name;
        std::optional<DownloadIntent> intent;
        UpdateCheckPresentation expected;
    } cases[] = {
        {"none",
         std::nullopt,
         {title, {detail}, UpdateSymbol::download, false, true, true, download, false}},
        {"idle",
         intent(DownloadPhase::idle),
         {title, {detail}, UpdateSymbol::download, false, true, true, download, false}},
        {"opening",
         intent(DownloadPhase::opening),
         {title, {detail}, UpdateSymbol::download, false, true, false, download, false}},
        {"opened",
         intent(DownloadPhase::opened),
         {title,
          {detail},
          UpdateSymbol::download,
          false,
          true,
          false,
          LocalizedMessage(MessageKey::updateOpened),
          true}},
        {"failed",
         intent(DownloadPhase::failed),
         {title,
          {detail, LocalizedMessage(MessageKey::updateOpenFailed)},
          UpdateSymbol::download,
          false,
          true,
          true,
          download,
          false}},
    };
    for (const auto& c : cases) {
        // The row takes its offer from availableRelease, which is set here as well as the
        // snapshot's release.
        UpdateCheckFacts facts = factsFor(UpdateState::available, offered);
        facts.availableRelease = offered;
        facts.downloadIntent = c.intent;
        EXPECT_EQ(presentUpdateCheck(facts), c.expected) << c.name;
    }
}

// The state is failed, yet a cached offer still gets the offer title, the download symbol and an
// enabled primary button. The detail lines come in a fixed order: the offer text, then the
// last-checked time, then the recorded failure, then the open failure.
TEST(UpdateCheckPresentationTest, ACachedOfferAddsTheLastCheckAndTheFailure) {
    UpdateCheckFacts facts =
        factsFor(UpdateState::failed, std::nullopt, SafeServiceError::requestFailed());
    facts.availableRelease = offered;
    facts.isCachedRelease = true;
    facts.snapshot.lastSuccessAt = checkedAt;
    // The user action number plays no part in what is shown; only the failed phase matters here.
    facts.downloadIntent = DownloadIntent{releaseIdentity(offered), 3, DownloadPhase::failed};
    const auto shown = presentUpdateCheck(facts);
    EXPECT_EQ(shown.title, message(MessageKey::updateAvailable, "9.0"));
    EXPECT_EQ(shown.detail,
              (std::vector{
                  message("当前版本：%@\n新版本：%@\n下载适用于这台电脑的安装包。", "1.2.0", "9.0"),
                  message(MessageKey::lastChecked, checkedAt),
                  LocalizedMessage(MessageKey::requestFailed),
                  LocalizedMessage(MessageKey::updateOpenFailed)}));
    EXPECT_EQ(shown.symbol, UpdateSymbol::download);
    EXPECT_TRUE(shown.primaryVisible);
    EXPECT_TRUE(shown.primaryEnabled);

    // Without the time of the earlier success nothing is added.
    facts.snapshot.lastSuccessAt.reset();
    // Clearing the intent as well removes the open-failure line. The size of one therefore shows
    // that the request failure goes away together with the time.
    facts.downloadIntent.reset();
    EXPECT_EQ(presentUpdateCheck(facts).detail.size(), 1u);
}

} // namespace
} // namespace quillet
