// The update service over the fake desktop's network: the request it sends, the answers it
// gives without one, and cancellation.
#include "UpdateTestSupport.h"

#include "tests/app/catalog/MainThreadWait.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillet {
namespace {

using namespace std::chrono_literals;

// The fixture holds only the fake desktop, its platform and the answer slot; each test builds its
// own UpdateService with the settings it needs.
class UpdateServiceTest : public ::testing::Test {
protected:
    // Starts a read; the answer lands in `outcome`.
    std::unique_ptr<UpdateReadTask> start(UpdateService& reader) {
        // The returned task must be kept alive; dropping it cancels both the request and the
        // pending answer.
        return reader.readUpdate([this](UpdateReadOutcome answer) { outcome = answer; });
    }

    FakeDesktop desktop;
    Platform platform = desktop.makePlatform();
    // Empty means no answer yet; once set, the outcome itself is either a result or a failure, so
    // outcome && *outcome means answered successfully.
    std::optional<UpdateReadOutcome> outcome;
};

// The reply is queued before the read starts; the service sends exactly one request carrying a
// JSON Accept header and the 20-second timeout from the settings, and answers only when the
// network delivers. A 2.0 manifest against 1.2.0 gives the available state with the validated
// version, minimum OS, architecture and download address.
TEST_F(UpdateServiceTest, SendsTheOneRequestAndJudgesTheAnswer) {
    desktop.network().respond(test::latestRequest, test::manifestAnswer("2.0"));
    UpdateService reader(*platform.http, test::serviceSettings());
    auto task = start(reader);
    ASSERT_EQ(desktop.network().requests().size(), 1u);
    const HttpRequest sent = desktop.network().requests().front();
    EXPECT_EQ(sent, (HttpRequest{test::latestRequest, {{"Accept", "application/json"}}, 20s}));

    EXPECT_FALSE(outcome) << "answered before the network did";
    EXPECT_EQ(desktop.network().deliverPending(), 1u);
    ASSERT_TRUE(outcome && *outcome);
    EXPECT_EQ((*outcome)->state, UpdateState::available);
    EXPECT_EQ((*outcome)->release, (ValidatedRelease{"2.0", "5.0", "x86_64", test::x86Download}));
}

// A transport error reaches the callback wrapped in UpdateReadFailure, message unchanged.
TEST_F(UpdateServiceTest, TransportFailuresArePassedOnUnchanged) {
    const Error timedOut{ErrorCode::network, "the request timed out"};
    desktop.network().respond(test::latestRequest, std::unexpected(timedOut));
    UpdateService reader(*platform.http, test::serviceSettings());
    auto task = start(reader);
    desktop.network().deliverPending();
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(*outcome);
    EXPECT_EQ(outcome->error(), UpdateReadFailure(timedOut));
}

// Settings that cannot produce a valid request are answered locally: an unknown architecture gives
// unsupportedProcessor with no release, while a dev version, an empty build number, a missing
// service address or a plain-http one each give invalidResponse. Each answer comes later through
// the event loop, never inside readUpdate.
TEST_F(UpdateServiceTest, SomeBuildsAreAnsweredWithoutAnyRequest) {
    auto unknownProcessor = test::serviceSettings("unknown");
    auto noVersion = test::serviceSettings();
    noVersion.version = "dev";
    auto noBuildNumber = test::serviceSettings();
    noBuildNumber.buildNumber.clear();
    auto noAddress = test::serviceSettings();
    noAddress.baseURL.reset();
    auto plainAddress = test::serviceSettings();
    plainAddress.baseURL = "http://releases.test";
    const struct {
        const char* name;
        UpdateServiceSettings settings;
        UpdateReadOutcome expected;
    } cases[] = {
        {"unknown processor", unknownProcessor,
         UpdateReadResult{UpdateState::unsupportedProcessor, std::nullopt}},
        {"no version", noVersion,
         std::unexpected(UpdateReadFailure(SafeServiceError::invalidResponse()))},
        {"no build number", noBuildNumber,
         std::unexpected(UpdateReadFailure(SafeServiceError::invalidResponse()))},
        {"no service address", noAddress,
         std::unexpected(UpdateReadFailure(SafeServiceError::invalidResponse()))},
        {"service address not https", plainAddress,
         std::unexpected(UpdateReadFailure(SafeServiceError::invalidResponse()))},
    };
    for (const auto& c : cases) {
        // Clearing the slot means each wait sees only its own case's answer.
        outcome.reset();
        UpdateService reader(*platform.http, c.settings);
        auto task = start(reader);
        EXPECT_FALSE(outcome) << c.name << ": answered inside readUpdate()";
        ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); })) << c.name;
        EXPECT_EQ(*outcome, c.expected) << c.name;
    }
    // No case sent anything, not even the ones that failed.
    EXPECT_TRUE(desktop.network().requests().empty());
}

// Destroying the task while its request is pending removes it from the fake's pending queue.
TEST_F(UpdateServiceTest, DroppingTheTaskCancelsTheRequestAndTheAnswer) {
    UpdateService reader(*platform.http, test::serviceSettings());
    auto task = start(reader);
    ASSERT_EQ(desktop.network().pendingCount(), 1u);
    task.reset();
    EXPECT_EQ(desktop.network().pendingCount(), 0u);

    // An answer made without a request is dropped too.
    UpdateService unknown(*platform.http, test::serviceSettings("unknown"));
    // This task is dropped before the event loop runs, so its locally made answer must never reach
    // the callback.
    auto answered = start(unknown);
    answered.reset();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome);
}

} // namespace
} // namespace quillet
