/*
 * Turns update check facts into what the update window shows, choosing first by whether a release
 * is on offer and then by the check's state. presentUpdateCheck hands an offered release to
 * presentOffer, which also reflects the download intent's phase on the primary button; otherwise
 * each UpdateState gets its own title, detail, symbol and button visibility. UpdateCheckFacts::of
 * gathers the facts from a coordinator in one call, so both functions read one consistent copy
 * rather than the live coordinator.
 */
#include "core/updates/UpdateCheckPresentation.h"

#include "core/updates/UpdateCoordinator.h"

#include <utility>

namespace quillet {

namespace {

UpdateCheckPresentation presentOffer(const UpdateCheckFacts& facts,
                                     const ValidatedRelease& release) {
    UpdateCheckPresentation shown;
    shown.title = message(MessageKey::updateAvailable, release.version);
    shown.detail.push_back(message("当前版本：%@\n新版本：%@\n下载适用于这台电脑的安装包。",
                                   facts.runningVersion, release.version));
    // An offer carried over from an earlier check also says when that check succeeded and why the
    // latest one failed, falling back to the generic request failure when no reason was kept.
    if (facts.isCachedRelease && facts.snapshot.lastSuccessAt) {
        shown.detail.push_back(message(MessageKey::lastChecked, *facts.snapshot.lastSuccessAt));
        shown.detail.push_back(facts.snapshot.failure
                                   ? facts.snapshot.failure->message
                                   : LocalizedMessage(MessageKey::requestFailed));
    }
    shown.primaryTitle = message("下载更新");
    shown.symbol = UpdateSymbol::download;
    // No download intent reads as idle, leaving the button enabled with its default title.
    const auto phase = facts.downloadIntent ? facts.downloadIntent->phase : DownloadPhase::idle;
    switch (phase) {
    case DownloadPhase::idle:
        break;
    case DownloadPhase::opening:
        shown.primaryEnabled = false;
        break;
    // Once opened, the button is disabled and shows the opened message, and the reopen control
    // appears instead.
    case DownloadPhase::opened:
        shown.primaryTitle = message(MessageKey::updateOpened);
        shown.primaryEnabled = false;
        shown.reopenVisible = true;
        break;
    case DownloadPhase::failed:
        // The same button tries again.
        shown.detail.push_back(message(MessageKey::updateOpenFailed));
        break;
    }
    return shown;
}

} // namespace

UpdateCheckFacts UpdateCheckFacts::of(const UpdateCoordinator& coordinator,
                                      std::string runningVersion) {
    // Copies the coordinator's current values into the facts, so later changes to the coordinator
    // do not reach them.
    return {coordinator.snapshot(), coordinator.availableRelease(), coordinator.isCachedRelease(),
            coordinator.downloadIntent(), std::move(runningVersion)};
}

UpdateCheckPresentation presentUpdateCheck(const UpdateCheckFacts& facts) {
    // An offer, current or cached, takes precedence over the state, so a failed check with a
    // cached release still shows the download button.
    if (facts.availableRelease)
        return presentOffer(facts, *facts.availableRelease);

    UpdateCheckPresentation shown;
    shown.primaryTitle = message("重新检查");
    const UpdateSnapshot& snapshot = facts.snapshot;
    switch (snapshot.state) {
    case UpdateState::upToDate:
        shown.title = message("Quillet 已是最新版本");
        shown.detail = {message("当前安装的 %@ 已是最新版本。", facts.runningVersion)};
        shown.symbol = UpdateSymbol::upToDate;
        shown.primaryVisible = false;
        break;
    case UpdateState::incompatible:
        shown.title = message(MessageKey::updateIncompatible);
        shown.detail = {snapshot.release ? message(MessageKey::updateMinimumOS,
                                                   snapshot.release->minimumOsVersion)
                                         : message(MessageKey::updateIncompatible)};
        shown.symbol = UpdateSymbol::warning;
        break;
    case UpdateState::noRelease:
        shown.title = message(MessageKey::updateNoRelease);
        shown.detail = {message(MessageKey::updateNoRelease)};
        shown.symbol = UpdateSymbol::information;
        break;
    case UpdateState::unsupportedProcessor:
        // Nothing is ever asked for this processor, so checking again cannot help.
        shown.title = message("没有为此处理器发布的版本。");
        shown.detail = {message("没有为此处理器发布的版本。")};
        shown.symbol = UpdateSymbol::information;
        shown.primaryVisible = false;
        break;
    // Idle is shown like checking: before any answer the window only waits, with no button.
    case UpdateState::idle:
    case UpdateState::checking:
        shown.title = message("正在检查更新…");
        shown.detail = {
            message("正在连接 Kestrune 更新服务。\n当前版本：%@", facts.runningVersion)};
        shown.spinnerVisible = true;
        shown.primaryVisible = false;
        break;
    case UpdateState::available: // without a release: nothing to offer
    case UpdateState::failed:
        shown.title = message("无法检查更新");
        shown.detail = {snapshot.failure ? snapshot.failure->message
                                         : LocalizedMessage(MessageKey::invalidResponse)};
        shown.symbol = UpdateSymbol::warning;
        break;
    }
    return shown;
}

} // namespace quillet
