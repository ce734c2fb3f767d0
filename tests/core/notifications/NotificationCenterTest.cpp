/*
 * Exercises NotificationCenter, where addObserver ties a handler to a name and returns an
 * Observation handle that owns the registration. Destroying, resetting or assigning over the
 * handle ends the registration, and moving it hands the registration on. post runs a name's
 * handlers in registration order. The later tests fix what a handler may do during a post: end
 * observations, add observers or post again.
 */
#include "core/notifications/NotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillet {
namespace {

using Observation = NotificationCenter::Observation;

// A post leaves observers of other names untouched, and posting a name with no observers does
// nothing.
TEST(NotificationCenterTest, PostRunsObserversOfThatNameInRegistrationOrder) {
    NotificationCenter center;
    std::vector<std::string> calls;
    const Observation observations[] = {
        center.addObserver("a", [&] { calls.push_back("a1"); }),
        center.addObserver("b", [&] { calls.push_back("b1"); }),
        center.addObserver("a", [&] { calls.push_back("a2"); }),
        center.addObserver("a", [&] { calls.push_back("a3"); }),
    };

    center.post("a");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a2", "a3"}));
    calls.clear();
    center.post("b");
    center.post("nobody");
    EXPECT_EQ(calls, (std::vector<std::string>{"b1"}));
    EXPECT_EQ(center.observerCount("a"), 3u);
    EXPECT_EQ(center.observerCount("nobody"), 0u);
}

// Once the scoped handle is gone, later posts reach nothing and the count is zero.
TEST(NotificationCenterTest, AnObserverLastsAsLongAsItsHandle) {
    NotificationCenter center;
    int calls = 0;
    {
        const Observation scoped = center.addObserver("a", [&] { ++calls; });
        center.post("a");
    }
    center.post("a");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.observerCount("a"), 0u);

    // A discarded handle ends the observation at once.
    (void)center.addObserver("a", [&] { ++calls; });
    center.post("a");
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenterTest, MovingAHandleMovesTheRegistrationAndResetIsFinal) {
    NotificationCenter center;
    int calls = 0;
    Observation first = center.addObserver("a", [&] { ++calls; });
    Observation other = center.addObserver("a", [&] { calls += 10; });

    // Moving leaves the source empty, and resetting that empty source must not end the
    // registration now held by moved, so the post still reaches both handlers for 1 + 10 = 11.
    Observation moved = std::move(first);
    EXPECT_FALSE(first);
    first.reset();
    center.post("a");
    EXPECT_EQ(calls, 11);

    // Assigning over a live handle ends what it held.
    moved = std::move(other);
    // The first handler's registration ended when moved was assigned over, so only the +10 handler
    // runs: 11 + 10 = 21.
    center.post("a");
    EXPECT_EQ(calls, 21);

    moved.reset();
    moved.reset();
    EXPECT_FALSE(moved);
    center.post("a");
    EXPECT_EQ(calls, 21);
    EXPECT_EQ(center.observerCount("a"), 0u);
}

// The center is destroyed first, and resetting the handle afterwards must not reach into it.
TEST(NotificationCenterTest, AHandleMayOutliveItsCentre) {
    std::optional<Observation> observation;
    {
        NotificationCenter center;
        observation = center.addObserver("a", [] {});
    }
    observation->reset();
    EXPECT_FALSE(*observation);
}

// self is declared first so its handler can reset its own handle; it runs in the first post only,
// while its neighbours run in both.
TEST(NotificationCenterTest, HandlerEndingItsOwnObservationRunsOnceAndOthersStillRun) {
    NotificationCenter center;
    std::vector<std::string> calls;
    const Observation before = center.addObserver("a", [&] { calls.push_back("before"); });
    Observation self;
    self = center.addObserver("a", [&] {
        calls.push_back("self");
        self.reset();
    });
    const Observation after = center.addObserver("a", [&] { calls.push_back("after"); });

    center.post("a");
    center.post("a");
    EXPECT_EQ(calls, (std::vector<std::string>{"before", "self", "after", "before", "after"}));
}

TEST(NotificationCenterTest, HandlerThatEndsItsObservationKeepsItsCapturesAliveUntilItReturns) {
    // An observation is typically ended by the object that owns its captures, from inside
    // the handler; the handler must not be destroyed while it runs.
    struct Witness {
        explicit Witness(bool* flag) : destroyed(flag) {}
        ~Witness() { *destroyed = true; }
        bool* destroyed;
    };
    NotificationCenter center;
    bool destroyed = false;
    bool aliveAfterRemoval = false;
    Observation observation;
    auto witness = std::make_shared<Witness>(&destroyed);
    // witness is captured by value, so after the reset below, the handler's copy is its only
    // owner; the checks show that copy survives the handler resetting its own observation and is
    // freed once the handler returns.
    observation = center.addObserver("a", [&, witness] {
        observation.reset();
        aliveAfterRemoval = !destroyed;
    });
    witness.reset();

    center.post("a");
    EXPECT_TRUE(aliveAfterRemoval);
    EXPECT_TRUE(destroyed);
}

// later is registered after remover, so the first post ends it before its turn and it never runs.
TEST(NotificationCenterTest, ObserverEndedByAnEarlierHandlerIsNotRunInThatPost) {
    NotificationCenter center;
    std::vector<std::string> calls;
    Observation later;
    const Observation remover = center.addObserver("a", [&] {
        calls.push_back("remover");
        later.reset();
    });
    later = center.addObserver("a", [&] { calls.push_back("later"); });

    center.post("a");
    center.post("a");
    EXPECT_EQ(calls, (std::vector<std::string>{"remover", "remover"}));
}

// earlier runs before remover ends it in the first post; only the second post finds it gone.
TEST(NotificationCenterTest, ObserverEndedByALaterHandlerHasAlreadyRun) {
    NotificationCenter center;
    std::vector<std::string> calls;
    Observation earlier = center.addObserver("a", [&] { calls.push_back("earlier"); });
    const Observation remover = center.addObserver("a", [&] {
        calls.push_back("remover");
        earlier.reset();
    });

    center.post("a");
    center.post("a");
    EXPECT_EQ(calls, (std::vector<std::string>{"earlier", "remover", "remover"}));
}

// The guard on added makes the adder register only once, and that observer is not run by the post
// in which it was added.
TEST(NotificationCenterTest, ObserverAddedDuringAPostFirstRunsOnTheNext) {
    NotificationCenter center;
    std::vector<std::string> calls;
    Observation added;
    const Observation adder = center.addObserver("a", [&] {
        calls.push_back("adder");
        if (!added)
            added = center.addObserver("a", [&] { calls.push_back("added"); });
    });

    center.post("a");
    EXPECT_EQ(calls, (std::vector<std::string>{"adder"}));
    center.post("a");
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "adder", "added"}));
}

// The nested post of "inner" runs to completion inside the first outer handler, before the second
// outer handler runs.
TEST(NotificationCenterTest, HandlerMayPostAnotherNotification) {
    NotificationCenter center;
    std::vector<std::string> calls;
    const Observation observations[] = {
        center.addObserver("outer",
                           [&] {
                               calls.push_back("outer");
                               center.post("inner");
                           }),
        center.addObserver("inner", [&] { calls.push_back("inner"); }),
        center.addObserver("outer", [&] { calls.push_back("outer2"); }),
    };

    center.post("outer");
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "inner", "outer2"}));
}

} // namespace
} // namespace quillet
