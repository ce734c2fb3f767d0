/*
 * Exercises the single-instance machinery on a temporary root. PeerCredentials checks which user
 * is on the other end of a Unix socket, and InstanceDirectory prepares a private per-user
 * directory and turns a display name into a tag. InstanceChannel claims the instance for one
 * display or forwards a one-line request to whoever holds it. A claim yields an InstanceLease
 * whose socket file exists while the lease lives, and claimOrForward returns either such a lease
 * or the first line the running instance answers. answerOne plays the running instance from a
 * second thread.
 */
#include "platform/linux/InstanceChannel.h"

#include "platform/linux/InstanceDirectory.h"
#include "platform/linux/PeerCredentials.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillet {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class InstanceChannelTest : public ::testing::Test {
protected:
    test::TemporaryDirectory directory{"quillet-instance"};
    fs::path root = directory.path();
};

// Reads one line from a freshly accepted connection and answers it.
void answerOne(int listener, const std::string& answer, std::string* request = nullptr) {
    // Waits at most five seconds, so a forwarder that never connects fails the test instead of
    // hanging it.
    pollfd entry{listener, POLLIN, 0};
    ASSERT_EQ(::poll(&entry, 1, 5000), 1) << "nobody connected";
    UniqueFd peer(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    ASSERT_TRUE(peer);
    std::string line;
    char c = 0;
    // Reads one byte at a time and stops at the newline or when the peer closes; the newline is
    // not kept.
    while (::read(peer.get(), &c, 1) == 1 && c != '\n')
        line += c;
    if (request)
        *request = line;
    ASSERT_EQ(::write(peer.get(), answer.data(), answer.size()),
              static_cast<ssize_t>(answer.size()));
}

TEST_F(InstanceChannelTest, PeerCheckComparesTheConnectedProcessesUser) {
    int pair[2];
    // Both ends belong to this process, so the peer's user is our own.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    UniqueFd ours(pair[0]), theirs(pair[1]);

    const auto user = PeerCredentials::peerUser(ours.get());
    ASSERT_TRUE(user);
    EXPECT_EQ(*user, ::getuid());
    EXPECT_TRUE(PeerCredentials::requireUser(ours.get(), ::getuid()));
    EXPECT_TRUE(PeerCredentials::requireSameUser(ours.get()));
    // The peer runs as us, so any other expected user must be refused.
    const auto refused = PeerCredentials::requireUser(ours.get(), ::getuid() + 1000);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::permissionDenied);

    // A descriptor that is no socket tells nothing and is refused as well.
    UniqueFd file(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    EXPECT_FALSE(PeerCredentials::requireSameUser(file.get()));
}

TEST_F(InstanceChannelTest, DirectoryIsPrivateAndOursOrRefused) {
    const fs::path runtime = root / "runtime";
    fs::create_directory(runtime);
    // The first argument is the runtime directory and the last the fallback root. The instance
    // directory is made inside the runtime one with mode 0700, and a second call accepts the
    // existing directory.
    const auto made = InstanceDirectory::prepare(runtime.c_str(), ::getuid(), root);
    ASSERT_TRUE(made) << made.error().description;
    EXPECT_EQ(*made, runtime / "quillet");
    struct stat info {};
    ASSERT_EQ(::lstat(made->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(InstanceDirectory::prepare(runtime.c_str(), ::getuid(), root)) << "reuse";

    // No runtime directory, or a relative one: a per-user directory under the temporary root.
    for (const char* runtimeDir : {static_cast<const char*>(nullptr), "relative/dir"}) {
        const auto fallback = InstanceDirectory::prepare(runtimeDir, ::getuid(), root);
        ASSERT_TRUE(fallback) << fallback.error().description;
        EXPECT_EQ(*fallback, root / ("quillet-" + std::to_string(::getuid())));
    }

    // Planted by someone else: a symbolic link, a directory open to others, another owner.
    const fs::path linked = root / "linked";
    fs::create_directories(linked / "target");
    fs::create_directory_symlink(linked / "target", linked / "quillet");
    const fs::path open = root / "open";
    fs::create_directories(open / "quillet");
    ::chmod((open / "quillet").c_str(), 0777);
    for (const fs::path& runtimeDir : {linked, open}) {
        const auto refused = InstanceDirectory::prepare(runtimeDir.c_str(), ::getuid(), root);
        ASSERT_FALSE(refused) << runtimeDir;
        EXPECT_EQ(refused.error().code, ErrorCode::permissionDenied);
    }
    // The directory is ours, so expecting another user as its owner must be refused.
    const auto otherOwner = InstanceDirectory::prepare(runtime.c_str(), ::getuid() + 1000, root);
    ASSERT_FALSE(otherOwner);
    EXPECT_EQ(otherOwner.error().code, ErrorCode::permissionDenied);
}

TEST_F(InstanceChannelTest, DisplayTagSeparatesDisplaysAndNeverFormsAPath) {
    struct Case {
        std::string display;
        std::string tag;
    };
    // The screen number after the dot that follows the display number is dropped, while dots in
    // host names stay. Slashes become underscores and an empty display becomes none, so a tag
    // never contains a slash.
    const std::vector<Case> cases = {
        {":0", ":0"},
        {":0.0", ":0"},
        {":0.1", ":0"},
        {":12", ":12"},
        {"localhost:10.0", "localhost:10"},
        {"host.example.org:1", "host.example.org:1"},
        {"/tmp/launch-x/org.x:0", "_tmp_launch-x_org.x:0"},
        {"../..", ".._.."},
        {"", "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstanceDirectory::displayTag(c.display), c.tag) << c.display;

    const std::string longA = "a-very-long-host-name-that-goes-on-and-on.example.org:1";
    const std::string longB = "a-very-long-host-name-that-goes-on-and-on.example.org:2";
    // Long tags are kept to 40 characters at most, yet they still differ when only the display
    // number differs.
    EXPECT_LE(InstanceDirectory::displayTag(longA).size(), 40u);
    EXPECT_NE(InstanceDirectory::displayTag(longA), InstanceDirectory::displayTag(longB));
}

TEST_F(InstanceChannelTest, OneLeaseAtATimeAndItsSocketGoesWithIt) {
    const InstanceChannel channel(root, ":5");
    // Each display tag gets one socket, directly under the channel's directory.
    EXPECT_EQ(channel.socketPath(), root / "instance-:5.socket");

    // tryClaim's outer result fails only on error; its inner value is empty when another lease on
    // the same display holds the claim.
    auto first = channel.tryClaim();
    ASSERT_TRUE(first) << first.error().description;
    ASSERT_TRUE(first->has_value());
    EXPECT_TRUE(fs::exists(channel.socketPath()));

    auto second = channel.tryClaim();
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->has_value());
    // Another display is another instance.
    auto otherDisplay = InstanceChannel(root, ":6").tryClaim();
    ASSERT_TRUE(otherDisplay);
    EXPECT_TRUE(otherDisplay->has_value());

    // Dropping the lease removes its socket file and frees the claim.
    first->reset();
    EXPECT_FALSE(fs::exists(channel.socketPath()));
    auto again = channel.tryClaim();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->has_value());
}

TEST_F(InstanceChannelTest, StaleSocketOrFileAtThePathIsTakenOver) {
    const InstanceChannel channel(root, ":7");
    {
        // A socket whose listener died: the file stays, nobody answers.
        UniqueFd dead(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, channel.socketPath().c_str());
        ASSERT_EQ(::bind(dead.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ASSERT_TRUE(fs::exists(channel.socketPath()));
    const auto refused = channel.connect();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::notFound);

    // The values after the request are the answer size limit in bytes and two durations; a socket
    // nobody answers is no live instance, so the caller claims it.
    auto joined = channel.claimOrForward("{}\n", 1024, 1s, 1s);
    ASSERT_TRUE(joined) << joined.error().description;
    auto* lease = std::get_if<InstanceLease>(&*joined);
    ASSERT_NE(lease, nullptr) << "the stale socket was not taken over";
    EXPECT_TRUE(channel.connect()) << "the new socket does not accept connections";

    // A plain file left at the path is replaced the same way.
    const InstanceChannel other(root, ":8");
    std::ofstream(other.socketPath()) << "junk";
    auto claimed = other.tryClaim();
    ASSERT_TRUE(claimed) << claimed.error().description;
    ASSERT_TRUE(claimed->has_value());
    EXPECT_TRUE(other.connect());
}

TEST_F(InstanceChannelTest, SecondProcessForwardsToTheInstanceAndGetsItsAnswer) {
    const InstanceChannel channel(root, ":9");
    auto claimed = channel.tryClaim();
    ASSERT_TRUE(claimed && claimed->has_value());
    // takeListeningSocket hands over the listening descriptor, which the test then owns through
    // UniqueFd and serves by hand.
    const int listener = (*claimed)->takeListeningSocket();
    UniqueFd listening(listener);

    std::string request;
    // The answer carries text after its newline, but only the first line comes back to the
    // forwarder, without its newline; the request also arrives without its newline.
    std::thread instance([&] { answerOne(listener, "the answer\nignored", &request); });
    auto joined = channel.claimOrForward("the request\n", 1024, 1s, 5s);
    instance.join();
    ASSERT_TRUE(joined) << joined.error().description;
    ASSERT_TRUE(std::holds_alternative<std::string>(*joined));
    EXPECT_EQ(std::get<std::string>(*joined), "the answer");
    EXPECT_EQ(request, "the request");
}

TEST_F(InstanceChannelTest, AnInstanceThatHangsUpOrAnswersTooMuchIsAFailure) {
    const InstanceChannel channel(root, ":10");
    auto claimed = channel.tryClaim();
    ASSERT_TRUE(claimed && claimed->has_value());
    UniqueFd listening((*claimed)->takeListeningSocket());

    std::thread hangsUp([&] { answerOne(listening.get(), "no newline"); });
    // An answer cut off without a newline is an io error.
    auto closed = channel.claimOrForward("x\n", 1024, 1s, 5s);
    hangsUp.join();
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error().code, ErrorCode::io);

    std::thread talksTooMuch([&] { answerOne(listening.get(), std::string(300, 'x') + "\n"); });
    // A 301-byte answer against a 100-byte limit is rejected as invalid data.
    auto tooLong = channel.claimOrForward("x\n", 100, 1s, 5s);
    talksTooMuch.join();
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.error().code, ErrorCode::invalidData);
}

TEST_F(InstanceChannelTest, RacingStartsEndWithExactlyOneInstance) {
    const InstanceChannel channel(root, ":11");
    // Six threads start at once. The one that gets the lease serves exactly five connections, so
    // every other thread must be forwarded and answered rather than claim or fail.
    constexpr int racers = 6;
    std::atomic<int> instances = 0;
    std::atomic<int> forwarded = 0;
    std::mutex failuresLock;
    std::vector<std::string> failures;

    auto race = [&] {
        auto joined = channel.claimOrForward("hello\n", 1024, 5s, 5s);
        if (!joined) {
            std::lock_guard guard(failuresLock);
            failures.push_back(joined.error().description);
            return;
        }
        if (auto* lease = std::get_if<InstanceLease>(&*joined)) {
            ++instances;
            UniqueFd listening(lease->takeListeningSocket());
            for (int served = 0; served < racers - 1; ++served)
                answerOne(listening.get(), "served\n");
            return;
        }
        if (std::get<std::string>(*joined) == "served")
            ++forwarded;
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < racers; ++i)
        threads.emplace_back(race);
    for (auto& thread : threads)
        thread.join();

    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(instances, 1);
    EXPECT_EQ(forwarded, racers - 1);
}

TEST_F(InstanceChannelTest, LockHeldWithoutAListenerIsReportedAfterTheWait) {
    const InstanceChannel channel(root, ":12");
    // The test holds the channel's lock itself and opens no socket, so claimOrForward can neither
    // claim nor forward, and after its 100 ms wait it reports unavailable.
    auto lock = FileLock::tryAcquire(channel.lockPath(), FileLock::Mode::exclusive);
    ASSERT_TRUE(lock && lock->has_value());
    auto joined = channel.claimOrForward("x\n", 1024, 100ms, 1s);
    ASSERT_FALSE(joined);
    EXPECT_EQ(joined.error().code, ErrorCode::unavailable);
}

TEST_F(InstanceChannelTest, ConnectAllReachesEveryListeningInstanceOwnDisplayFirst) {
    const InstanceChannel mine(root, ":20");
    const InstanceChannel other(root, ":21");
    const InstanceChannel gone(root, ":22");
    // With nothing claimed, no connection is made.
    EXPECT_TRUE(mine.connectAll().empty());

    auto otherLease = other.tryClaim();
    ASSERT_TRUE(otherLease && otherLease->has_value());
    EXPECT_EQ(mine.connectAll().size(), 1u);
    // A dead instance's socket file that stays behind is skipped.
    auto goneLease = gone.tryClaim();
    ASSERT_TRUE(goneLease && goneLease->has_value());
    ::close((*goneLease)->takeListeningSocket());
    EXPECT_EQ(mine.connectAll().size(), 1u);

    auto mineLease = mine.tryClaim();
    ASSERT_TRUE(mineLease && mineLease->has_value());
    UniqueFd mineListening((*mineLease)->takeListeningSocket());
    // There are two live listeners, own and other. The own display's connection comes first, so it
    // is the one the thread serving mineListening answers.
    auto connections = mine.connectAll();
    ASSERT_EQ(connections.size(), 2u);
    std::thread instance([&] { answerOne(mineListening.get(), "mine\n"); });
    // exchange sends the request over an already open connection and returns the first answer
    // line, here with 100 as the answer limit.
    auto first = InstanceChannel::exchange(connections[0].get(), "x\n", 100, 5s);
    instance.join();
    ASSERT_TRUE(first) << first.error().description;
    EXPECT_EQ(*first, "mine");
}

} // namespace
} // namespace quillet
