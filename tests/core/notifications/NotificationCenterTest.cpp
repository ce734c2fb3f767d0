#include "core/notifications/NotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillet {
namespace {

TEST(NotificationCenterTest, PostRunsObserversOfThatNameInRegistrationOrder) {
    NotificationCenter center;
    std::vector<std::string> calls;
    center.addObserver("a", [&] { calls.push_back("a1"); });
    center.addObserver("b", [&] { calls.push_back("b1"); });
    center.addObserver("a", [&] { calls.push_back("a2"); });
    center.addObserver("a", [&] { calls.push_back("a3"); });

    center.post("a");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a2", "a3"}));
    calls.clear();
    center.post("b");
    center.post("nobody");
    EXPECT_EQ(calls, (std::vector<std::string>{"b1"}));
    EXPECT_EQ(center.observerCount("a"), 3u);
    EXPECT_EQ(center.observerCount("nobody"), 0u);
}

TEST(NotificationCenterTest, UnknownAndRepeatedRemovalsChangeNothing) {
    NotificationCenter center;
    int calls = 0;
    const auto token = center.addObserver("a", [&] { ++calls; });
    const auto other = center.addObserver("a", [&] { calls += 10; });
    EXPECT_NE(token, other);

    center.removeObserver(token + other + 1000);
    center.removeObserver(0);
    center.post("a");
    EXPECT_EQ(calls, 11);

    center.removeObserver(token);
    center.removeObserver(token);
    center.post("a");
    EXPECT_EQ(calls, 21);
    EXPECT_EQ(center.observerCount("a"), 1u);
}

TEST(NotificationCenterTest, HandlerRemovingItselfRunsOnceAndOthersStillRun) {
    NotificationCenter center;
    std::vector<std::string> calls;
    NotificationCenter::Token self = 0;
    center.addObserver("a", [&] { calls.push_back("before"); });
    self = center.addObserver("a", [&] {
        calls.push_back("self");
        center.removeObserver(self);
    });
    center.addObserver("a", [&] { calls.push_back("after"); });

    center.post("a");
    center.post("a");
    EXPECT_EQ(calls, (std::vector<std::string>{"before", "self", "after", "before", "after"}));
}

TEST(NotificationCenterTest, HandlerThatRemovesItselfKeepsItsCapturesAliveUntilItReturns) {
    // An observer is typically removed by the object that owns its captures, from
    // inside the handler; the handler must not be destroyed while it runs.
    struct Witness {
        explicit Witness(bool* flag) : destroyed(flag) {}
        ~Witness() { *destroyed = true; }
        bool* destroyed;
    };
    NotificationCenter center;
    bool destroyed = false;
    bool aliveAfterRemoval = false;
    NotificationCenter::Token token = 0;
    auto witness = std::make_shared<Witness>(&destroyed);
    token = center.addObserver("a", [&, witness] {
        center.removeObserver(token);
        aliveAfterRemoval = !destroyed;
    });
    witness.reset();

    center.post("a");
    EXPECT_TRUE(aliveAfterRemoval);
    EXPECT_TRUE(destroyed);
}

TEST(NotificationCenterTest, ObserverRemovedByAnEarlierHandlerIsNotRunInThatPost) {
    NotificationCenter center;
    std::vector<std::string> calls;
    NotificationCenter::Token later = 0;
    center.addObserver("a", [&] {
        calls.push_back("remover");
        center.removeObserver(later);
    });
    later = center.addObserver("a", [&] { calls.push_back("later"); });

    center.post("a");
    center.post("a");
    EXPECT_EQ(calls, (std::vector<std::string>{"remover", "remover"}));
}

TEST(NotificationCenterTest, ObserverRemovedByALaterHandlerHasAlreadyRun) {
    NotificationCenter center;
    std::vector<std::string> calls;
    const auto earlier = center.addObserver("a", [&] { calls.push_back("earlier"); });
    center.addObserver("a", [&] {
        calls.push_back("remover");
        center.removeObserver(earlier);
    });

    center.post("a");
    center.post("a");
    EXPECT_EQ(calls, (std::vector<std::string>{"earlier", "remover", "remover"}));
}

TEST(NotificationCenterTest, ObserverAddedDuringAPostFirstRunsOnTheNext) {
    NotificationCenter center;
    std::vector<std::string> calls;
    bool added = false;
    center.addObserver("a", [&] {
        calls.push_back("adder");
        if (!added) {
            added = true;
            center.addObserver("a", [&] { calls.push_back("added"); });
        }
    });

    center.post("a");
    EXPECT_EQ(calls, (std::vector<std::string>{"adder"}));
    center.post("a");
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "adder", "added"}));
}

TEST(NotificationCenterTest, HandlerMayPostAnotherNotification) {
    NotificationCenter center;
    std::vector<std::string> calls;
    center.addObserver("outer", [&] {
        calls.push_back("outer");
        center.post("inner");
    });
    center.addObserver("inner", [&] { calls.push_back("inner"); });
    center.addObserver("outer", [&] { calls.push_back("outer2"); });

    center.post("outer");
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "inner", "outer2"}));
}

} // namespace
} // namespace quillet
