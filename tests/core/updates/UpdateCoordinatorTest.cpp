// The update coordinator's transitions over a reader the test answers, a set clock and a
// recording opener.
#include "UpdateFakes.h"

#include "core/updates/UpdateCoordinator.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quillet {
namespace {

using namespace std::chrono_literals;

// Builds a validated x86_64 release. The second argument is its minimum OS, and "99" is what the
// tests use for a release this machine cannot run.
ValidatedRelease release(std::string version, std::string minimumOs = "6.1") {
    return {std::move(version), std::move(minimumOs), "x86_64",
            "https://releases.quillet.app/v1/releases/quillet-linux/download?architecture=x86_64"};
}
// A successful read carrying any state, including ones the coordinator must refuse, such as
// available with no release.
UpdateReadOutcome found(UpdateState state, std::optional<ValidatedRelease> offered = {}) {
    return UpdateReadResult{state, std::move(offered)};
}
// A transport error is kept apart from a service error. The coordinator words the transport error
// as requestFailed, and only that kind of failure leaves an earlier offer cached.
UpdateReadOutcome transportFailure() {
    return std::unexpected(UpdateReadFailure(Error{ErrorCode::network, "timed out"}));
}
UpdateReadOutcome serviceFailure(SafeServiceError error) {
    return std::unexpected(UpdateReadFailure(std::move(error)));
}

// The coordinator is declared after the reader, clock and opener it takes by reference, so those
// exist before it is built. It is also destroyed before them, which releases any read task while
// the fake reader is still alive.
class UpdateCoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // presented counts calls to onPresent and notified counts observer calls; the tests
        // compare these counts before and after each step.
        coordinator.onPresent = [this] { ++presented; };
        coordinator.observe([this] { ++notified; });
    }
    // Runs a manual check to its answer.
    void checkAnswered(UpdateReadOutcome outcome) {
        // manualCheck starts a read only when none is running, and answer completes the oldest
        // waiting read. A failed assertion here leaves only this helper, not the calling test.
        coordinator.manualCheck();
        ASSERT_TRUE(reader.answer(std::move(outcome)));
    }

    test::FakeUpdateReader reader;
    test::FakeClock clock;
    test::FakeOpener opener;
    UpdateCoordinator coordinator{reader, clock, opener};
    int presented = 0;
    int notified = 0;
};

// A default snapshot, nothing offered and a hidden window form the baseline that the later tests
// measure changes against.
TEST_F(UpdateCoordinatorTest, StartsIdleWithNothingKnown) {
    EXPECT_EQ(coordinator.snapshot(), UpdateSnapshot{});
    EXPECT_EQ(coordinator.availableRelease(), std::nullopt);
    EXPECT_FALSE(coordinator.isCachedRelease());
    EXPECT_EQ(coordinator.downloadIntent(), std::nullopt);
    EXPECT_FALSE(coordinator.isWindowVisible());
}

// Startup starts one read however often it is called, notifies once when the check begins and
// never presents the window.
TEST_F(UpdateCoordinatorTest, StartupChecksOnceAndPresentsNothing) {
    coordinator.startup();
    coordinator.startup();
    EXPECT_EQ(reader.started, 1u);
    EXPECT_TRUE(coordinator.hasStartedAutomatically());
    EXPECT_EQ(coordinator.snapshot().state, UpdateState::checking);
    EXPECT_EQ(coordinator.snapshot().requestGeneration, 1u);
    EXPECT_EQ(coordinator.snapshot().startedAt, clock.time);
    EXPECT_EQ(presented, 0);
    EXPECT_EQ(notified, 1);

    // Moving the clock on makes completedAt and lastSuccessAt differ from startedAt, so the
    // assertions prove they were stamped on completion.
    clock.time += 2s;
    ASSERT_TRUE(reader.answer(found(UpdateState::upToDate, release("1.0"))));
    EXPECT_EQ(coordinator.snapshot().state, UpdateState::upToDate);
    EXPECT_EQ(coordinator.snapshot().completedAt, clock.time);
    EXPECT_EQ(coordinator.snapshot().lastSuccessAt, clock.time);
    EXPECT_EQ(notified, 2);
    // A finished automatic check does not start another.
    coordinator.startup();
    EXPECT_EQ(reader.started, 1u);
}

// Each case gets a new reader and coordinator so nothing carries over. Only available becomes an
// offer. Incompatible keeps its release in the snapshot but offers nothing.
TEST_F(UpdateCoordinatorTest, AcceptedResultsBecomeTheStateWithTheirRelease) {
    const struct {
        UpdateReadOutcome outcome;
        UpdateState state;
        bool offered;
    } cases[] = {
        {found(UpdateState::upToDate, release("1.0")), UpdateState::upToDate, false},
        {found(UpdateState::available, release("9.0")), UpdateState::available, true},
        {found(UpdateState::incompatible, release("9.0", "99")), UpdateState::incompatible, false},
        {found(UpdateState::noRelease), UpdateState::noRelease, false},
        {found(UpdateState::unsupportedProcessor), UpdateState::unsupportedProcessor, false},
    };
    for (const auto& c : cases) {
        test::FakeUpdateReader freshReader;
        UpdateCoordinator fresh(freshReader, clock, opener);
        fresh.manualCheck();
        ASSERT_TRUE(freshReader.answer(c.outcome));
        EXPECT_EQ(fresh.snapshot().state, c.state) << rawValue(c.state);
        // The dereference assumes every outcome in the table is a success, which is true of every
        // case built with found.
        EXPECT_EQ(fresh.snapshot().release, c.outcome->release) << rawValue(c.state);
        EXPECT_EQ(fresh.snapshot().lastSuccess, *c.outcome) << rawValue(c.state);
        EXPECT_EQ(fresh.snapshot().failure, std::nullopt) << rawValue(c.state);
        EXPECT_EQ(fresh.availableRelease().has_value(), c.offered) << rawValue(c.state);
        EXPECT_FALSE(fresh.isCachedRelease()) << rawValue(c.state);
    }
}

// Available without a release, and states that cannot be a read's answer, all become failed with
// the invalid-response error. None of them is recorded as a success.
TEST_F(UpdateCoordinatorTest, ResultsThatCannotBeOfferedFailAsInvalidResponse) {
    for (const UpdateState state :
         {UpdateState::available, UpdateState::idle, UpdateState::checking, UpdateState::failed}) {
        test::FakeUpdateReader freshReader;
        UpdateCoordinator fresh(freshReader, clock, opener);
        fresh.manualCheck();
        ASSERT_TRUE(freshReader.answer(found(state)));
        EXPECT_EQ(fresh.snapshot().state, UpdateState::failed) << rawValue(state);
        EXPECT_EQ(fresh.snapshot().failure, SafeServiceError::invalidResponse()) << rawValue(state);
        EXPECT_EQ(fresh.snapshot().lastSuccess, std::nullopt) << rawValue(state);
    }
}

// After one success, each kind of failure sets the failed state with its own error and clears the
// snapshot's release. It keeps the earlier success and its time, and stamps completedAt with the
// current clock.
TEST_F(UpdateCoordinatorTest, FailuresAreWordedAndKeepTheLastSuccess) {
    checkAnswered(found(UpdateState::upToDate, release("1.0")));
    const auto success = coordinator.snapshot().lastSuccess;
    const auto successAt = coordinator.snapshot().lastSuccessAt;

    // Moving one hour on keeps completedAt apart from lastSuccessAt, so a failure that wrongly
    // overwrote the success time would show.
    clock.time += 1h;
    // A service error passes through unchanged with all its fields. Only transport errors are
    // reworded.
    const SafeServiceError limited{LocalizedMessage(MessageKey::requestFailed), 30, "busy", true};
    const struct {
        UpdateReadOutcome outcome;
        SafeServiceError failure;
    } cases[] = {
        {transportFailure(), SafeServiceError::requestFailed()},
        {serviceFailure(SafeServiceError::invalidResponse()), SafeServiceError::invalidResponse()},
        {serviceFailure(limited), limited},
    };
    for (const auto& c : cases) {
        checkAnswered(c.outcome);
        EXPECT_EQ(coordinator.snapshot().state, UpdateState::failed);
        EXPECT_EQ(coordinator.snapshot().failure, c.failure);
        EXPECT_EQ(coordinator.snapshot().release, std::nullopt);
        EXPECT_EQ(coordinator.snapshot().lastSuccess, success);
        EXPECT_EQ(coordinator.snapshot().lastSuccessAt, successAt);
        EXPECT_EQ(coordinator.snapshot().completedAt, clock.time);
    }
    // The next check starts with the failure cleared.
    coordinator.manualCheck();
    EXPECT_EQ(coordinator.snapshot().failure, std::nullopt);
    EXPECT_EQ(coordinator.snapshot().state, UpdateState::checking);
}

// A transport failure keeps the earlier offer as a cached one. An invalid-response failure drops
// it. A failure after an up-to-date answer has nothing to cache.
TEST_F(UpdateCoordinatorTest, ATransportFailureKeepsOfferingTheEarlierRelease) {
    checkAnswered(found(UpdateState::available, release("9.0")));
    checkAnswered(transportFailure());
    EXPECT_EQ(coordinator.snapshot().state, UpdateState::failed);
    EXPECT_EQ(coordinator.availableRelease(), release("9.0"));
    EXPECT_TRUE(coordinator.isCachedRelease());

    // A malformed or untrusted answer offers nothing.
    checkAnswered(serviceFailure(SafeServiceError::invalidResponse()));
    EXPECT_EQ(coordinator.availableRelease(), std::nullopt);
    EXPECT_FALSE(coordinator.isCachedRelease());

    // Neither does a failure after a success that offered nothing.
    checkAnswered(found(UpdateState::upToDate, release("1.0")));
    checkAnswered(transportFailure());
    EXPECT_EQ(coordinator.availableRelease(), std::nullopt);
}

// A manual check presents the window only while it is hidden, and never starts a second read while
// one is waiting. After windowClosed, the next call presents again but still joins the waiting
// read.
TEST_F(UpdateCoordinatorTest, ManualCheckPresentsTheWindowOnlyWhenHidden) {
    coordinator.manualCheck();
    EXPECT_EQ(presented, 1);
    EXPECT_TRUE(coordinator.isWindowVisible());
    // While a check runs, another asks nothing more and the visible window stays.
    coordinator.manualCheck();
    EXPECT_EQ(reader.started, 1u);
    EXPECT_EQ(presented, 1);

    coordinator.windowClosed();
    coordinator.manualCheck();
    EXPECT_EQ(reader.started, 1u);
    EXPECT_EQ(presented, 2);
    ASSERT_TRUE(reader.answer(found(UpdateState::upToDate, release("1.0"))));
    // Only one read was ever started, so a second answer finds nothing waiting.
    EXPECT_FALSE(reader.answer(found(UpdateState::upToDate)));
}

// With an offer known, showKnownRelease only presents the window: no read starts and no observer
// runs. Without one, it starts a read and presents, as a manual check does.
TEST_F(UpdateCoordinatorTest, ShowKnownReleasePresentsWithoutAskingWhenOneIsOffered) {
    checkAnswered(found(UpdateState::available, release("9.0")));
    coordinator.windowClosed();
    const int before = notified;
    coordinator.showKnownRelease();
    EXPECT_EQ(reader.started, 1u);
    EXPECT_EQ(presented, 2);
    EXPECT_EQ(notified, before);

    // With nothing offered it is a manual check.
    test::FakeUpdateReader freshReader;
    UpdateCoordinator fresh(freshReader, clock, opener);
    int freshPresented = 0;
    fresh.onPresent = [&] { ++freshPresented; };
    fresh.showKnownRelease();
    EXPECT_EQ(freshReader.started, 1u);
    EXPECT_EQ(freshPresented, 1);
    EXPECT_TRUE(fresh.isWindowVisible());
}

// The fake counts a cancel only when a still-waiting task is destroyed, so cancelled being 1 shows
// that cancelCheck released its task. Cancelling moves the generation on by one, returns to idle
// and drops the offer, but keeps lastSuccess.
TEST_F(UpdateCoordinatorTest, CancelReturnsToIdleAndALateAnswerChangesNothing) {
    checkAnswered(found(UpdateState::available, release("9.0")));
    coordinator.manualCheck();
    const auto generation = coordinator.snapshot().requestGeneration;
    coordinator.cancelCheck();
    EXPECT_EQ(reader.cancelled, 1u);
    EXPECT_EQ(coordinator.snapshot().state, UpdateState::idle);
    EXPECT_EQ(coordinator.snapshot().requestGeneration, generation + 1);
    EXPECT_EQ(coordinator.snapshot().release, std::nullopt);
    EXPECT_EQ(coordinator.availableRelease(), std::nullopt);
    // What was learned before stays.
    EXPECT_EQ(coordinator.snapshot().lastSuccess->release, release("9.0"));

    const auto cancelled = coordinator.snapshot();
    const int before = notified;
    // A late answer to the cancelled read must leave the snapshot exactly as it was and notify no
    // one.
    ASSERT_TRUE(reader.answerAbandoned(found(UpdateState::available, release("9.1"))));
    EXPECT_EQ(coordinator.snapshot(), cancelled);
    EXPECT_EQ(notified, before);

    // A new check after the cancel runs normally.
    checkAnswered(found(UpdateState::noRelease));
    EXPECT_EQ(coordinator.snapshot().state, UpdateState::noRelease);
    // The new check takes the next generation, two past the one that was cancelled.
    EXPECT_EQ(coordinator.snapshot().requestGeneration, generation + 2);
}

// Leaving the scope destroys the coordinator while its startup read is still waiting. Its
// completion is moved to abandoned, and answering it afterwards must not reach the destroyed
// coordinator.
TEST_F(UpdateCoordinatorTest, AnAnswerAfterTheCoordinatorIsGoneIsDropped) {
    test::FakeUpdateReader freshReader;
    {
        UpdateCoordinator fresh(freshReader, clock, opener);
        fresh.startup();
    }
    EXPECT_EQ(freshReader.cancelled, 1u);
    EXPECT_TRUE(freshReader.answerAbandoned(found(UpdateState::upToDate)));
}

// An observer runs while the up-to-date answer is handled and calls manualCheck then. That call
// starts no new read, and the counter guard limits the observer to one such call.
TEST_F(UpdateCoordinatorTest, ACheckAskedForByAnObserverOfTheAnswerJoinsIt) {
    int checksFromObserver = 0;
    coordinator.observe([&] {
        if (coordinator.snapshot().state == UpdateState::upToDate && checksFromObserver++ == 0)
            coordinator.manualCheck();
    });
    checkAnswered(found(UpdateState::upToDate, release("1.0")));
    EXPECT_EQ(checksFromObserver, 1);
    EXPECT_EQ(reader.started, 1u);
    EXPECT_EQ(coordinator.snapshot().state, UpdateState::upToDate);
    // Once the answer is handled, checks start again.
    coordinator.manualCheck();
    EXPECT_EQ(reader.started, 2u);
}

TEST_F(UpdateCoordinatorTest, ObserversCanBeRemovedAlsoWhileBeingNotified) {
    int second = 0;
    // The token is read by the first observer only when it runs, which is after observe has
    // returned and stored the real value.
    UpdateCoordinator::ObserverToken secondToken = 0;
    coordinator.observe([&] { coordinator.removeObserver(secondToken); });
    secondToken = coordinator.observe([&] { ++second; });
    // Removing a token that was never handed out does nothing.
    coordinator.removeObserver(999);
    coordinator.manualCheck();
    // The first observer to run decides whether the second runs at all; either way it does
    // not run after its removal.
    const int afterFirst = second;
    ASSERT_TRUE(reader.answer(found(UpdateState::noRelease)));
    // The first observer removes the second during the check's first notification, so the answer's
    // notification never reaches it.
    EXPECT_EQ(second, afterFirst);
    EXPECT_LE(second, 1);
}

// With nothing offered, download does nothing and notifies no one. Once offered, repeated calls
// with false open the release once, and observers see opening and then opened. A call with true
// opens again under a new user action.
TEST_F(UpdateCoordinatorTest, DownloadOpensTheOfferedReleaseOnceUnlessReopened) {
    // Nothing offered: nothing happens, nobody hears of it.
    const int before = notified;
    coordinator.download(false);
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_EQ(notified, before);

    checkAnswered(found(UpdateState::available, release("9.0")));
    std::vector<DownloadPhase> phasesSeen;
    coordinator.observe([&] {
        if (coordinator.downloadIntent())
            phasesSeen.push_back(coordinator.downloadIntent()->phase);
    });
    coordinator.download(false);
    coordinator.download(false);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened.front(), release("9.0").downloadURL);
    EXPECT_EQ(phasesSeen, (std::vector{DownloadPhase::opening, DownloadPhase::opened}));
    const auto first = *coordinator.downloadIntent();
    EXPECT_EQ(first.releaseIdentity, releaseIdentity(release("9.0")));

    coordinator.download(true);
    EXPECT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(coordinator.downloadIntent()->phase, DownloadPhase::opened);
    EXPECT_NE(coordinator.downloadIntent()->userActionID, first.userActionID);
}

TEST_F(UpdateCoordinatorTest, DownloadWhileOpeningIsIgnoredAndAFailedOpenMayBeRetried) {
    checkAnswered(found(UpdateState::available, release("9.0")));
    // This re-entrant download(true) comes from inside the first open, while the phase is still
    // opening. It is ignored, so only one URL is recorded.
    opener.onOpen = [&] {
        if (opener.opened.size() == 1)
            coordinator.download(true);
    };
    // A failed open sets the failed phase. A later download(false) is then allowed to retry,
    // unlike after a successful open.
    opener.succeeds = false;
    coordinator.download(false);
    EXPECT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(coordinator.downloadIntent()->phase, DownloadPhase::failed);

    opener.succeeds = true;
    coordinator.download(false);
    EXPECT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(coordinator.downloadIntent()->phase, DownloadPhase::opened);
}

// The offer kept after a transport failure can still be downloaded.
TEST_F(UpdateCoordinatorTest, ACachedOfferCanStillBeOpened) {
    checkAnswered(found(UpdateState::available, release("9.0")));
    checkAnswered(transportFailure());
    coordinator.download(false);
    EXPECT_EQ(opener.opened.size(), 1u);
}

// The download intent survives answers for the same release identity and survives failures. A
// newer version, an incompatible release or no release clears it. Each loop pass rebuilds an
// opened intent before the changing answer.
TEST_F(UpdateCoordinatorTest, ADifferentReleaseClearsTheDownloadIntentTheSameKeepsIt) {
    checkAnswered(found(UpdateState::available, release("9.0")));
    coordinator.download(false);
    const auto opened = coordinator.downloadIntent();

    checkAnswered(found(UpdateState::available, release("9.0")));
    EXPECT_EQ(coordinator.downloadIntent(), opened);
    // A failure leaves it too.
    checkAnswered(transportFailure());
    EXPECT_EQ(coordinator.downloadIntent(), opened);
    checkAnswered(found(UpdateState::available, release("9.0")));
    EXPECT_EQ(coordinator.downloadIntent(), opened);

    for (const auto& changed :
         {found(UpdateState::available, release("9.1")),
          found(UpdateState::incompatible, release("9.0", "99")), found(UpdateState::noRelease)}) {
        checkAnswered(found(UpdateState::available, release("9.0")));
        coordinator.download(true);
        ASSERT_TRUE(coordinator.downloadIntent());
        checkAnswered(changed);
        // The dereference is valid because every changing outcome is a success.
        EXPECT_EQ(coordinator.downloadIntent(), std::nullopt) << rawValue(changed->state);
    }
}

} // namespace
} // namespace quillet
