/*
 * Chooses the one status line from the facts: an offered release first, otherwise a short line per
 * state, with nothing while idle.
 */
#include "core/updates/UpdateStatusLine.h"

namespace quillet {

std::optional<LocalizedMessage> updateStatusLine(const UpdateCheckFacts& facts) {
    if (facts.availableRelease) {
        const std::string& version = facts.availableRelease->version;
        // A cached offer names when the earlier check succeeded; without that time it reads like a
        // current offer.
        if (facts.isCachedRelease && facts.snapshot.lastSuccessAt)
            return message(MessageKey::updateCachedAvailable, version,
                           *facts.snapshot.lastSuccessAt);
        return message(MessageKey::updateAvailable, version);
    }
    switch (facts.snapshot.state) {
    case UpdateState::idle:
        return std::nullopt;
    case UpdateState::checking:
        return message("正在检查更新…");
    case UpdateState::upToDate:
        return message("Quillet 已是最新版本");
    case UpdateState::incompatible:
        return message(MessageKey::updateIncompatible);
    case UpdateState::noRelease:
        return message(MessageKey::updateNoRelease);
    case UpdateState::unsupportedProcessor:
        // Not a failed check: no release is built for this processor.
        return message("没有为此处理器发布的版本。");
    // Available without a release has nothing to name, so it reads as a failed check.
    case UpdateState::available:
    case UpdateState::failed:
        break;
    }
    return message(MessageKey::updateCheckFailed);
}

} // namespace quillet
