// The settings window's update line for each thing the coordinator can know.
#include "core/updates/UpdateStatusLine.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quillet {
namespace {

using namespace std::chrono_literals;

// The helper sets only the state, an optional offer, the cached flag and an optional last success
// time. Idle gets no line at all. A cached offer uses the cached message with its time only when
// that time is known, and otherwise reads as a plain offer. Available without an offer reads as a
// failed check. An unsupported processor gets its own line rather than the failure line.
TEST(UpdateStatusLineTest, EachStateAndOfferHasItsLine) {
    const ValidatedRelease release{"9.0", "6.1", "x86_64", "https://example.invalid/d"};
    const auto checkedAt = std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + 9h;
    auto facts = [&](UpdateState state, bool offered = false, bool cached = false,
                     bool dated = false) {
        UpdateCheckFacts made;
        made.snapshot.state = state;
        if (offered)
            made.availableRelease = release;
        made.isCachedRelease = cached;
        if (dated)
            made.snapshot.lastSuccessAt = checkedAt;
        return made;
    };
    const struct {
        const char* name;
        UpdateCheckFacts facts;
        std::optional<LocalizedMessage> line;
    } cases[] = {
        {"never checked", facts(UpdateState::idle), std::nullopt},
        {"checking", facts(UpdateState::checking), message("正在检查更新…")},
        {"up to date", facts(UpdateState::upToDate), message("Quillet 已是最新版本")},
        {"offered", facts(UpdateState::available, true),
         message(MessageKey::updateAvailable, "9.0")},
        {"offered from an earlier check", facts(UpdateState::failed, true, true, true),
         message(MessageKey::updateCachedAvailable, "9.0", checkedAt)},
        {"cached without a date", facts(UpdateState::failed, true, true),
         message(MessageKey::updateAvailable, "9.0")},
        {"incompatible", facts(UpdateState::incompatible), message(MessageKey::updateIncompatible)},
        {"no release", facts(UpdateState::noRelease), message(MessageKey::updateNoRelease)},
        {"unsupported processor is not a failure", facts(UpdateState::unsupportedProcessor),
         message("没有为此处理器发布的版本。")},
        {"failed", facts(UpdateState::failed), message(MessageKey::updateCheckFailed)},
        {"available without a release", facts(UpdateState::available),
         message(MessageKey::updateCheckFailed)},
    };
    // The comparison is made on optional values, so the never-checked case asserts that no line is
    // shown at all.
    for (const auto& c : cases)
        EXPECT_EQ(updateStatusLine(c.facts), c.line) << c.name;
}

} // namespace
} // namespace quillet
