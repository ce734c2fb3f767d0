/*
 * Tests the single-instance command server end to end over a real local socket. Each fixture
 * claims the instance through an InstanceChannel and hands the lease's listening socket to an
 * InstanceServer. It then plays the second process, either through the channel's forwarding path
 * or by writing raw bytes. The server runs on the Qt event loop of the test thread, so every
 * client runs on a worker thread while whileServing pumps events; otherwise the blocking exchange
 * would wait on a server that never gets to run. Handlers answer through the Reply they are given,
 * at once or later, and the tests cover late, repeated, dropped and refused answers, malformed
 * input and a lack of free descriptors.
 */
#include "app/cli/InstanceServer.h"

#include "app/cli/CommandDispatcher.h"
#include "core/cli/InstanceMessage.h"
#include "platform/linux/InstanceChannel.h"
#include "tests/support/TemporaryDirectory.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace quillet {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// While it exists, this process can open no more file descriptors: the soft limit sits at the
// lowest free descriptor number.
class NoFreeDescriptors {
public:
    // dup(0) is given the lowest unused descriptor number, so closing it again leaves the table as
    // it was and shows where the next descriptor would go. With descriptors 0 to 6 open, dup
    // returns 7 and the soft limit becomes 7. A new descriptor must be below the soft limit, so
    // the next accept or open fails with EMFILE. The hard limit keeps its saved value, so the
    // destructor can raise the soft limit back.
    NoFreeDescriptors() {
        ::getrlimit(RLIMIT_NOFILE, &saved);
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        rlimit lowered = saved;
        lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    // Copying is deleted so that only one object restores the saved limits, and restores them only
    // once.
    NoFreeDescriptors(const NoFreeDescriptors&) = delete;
    NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;
    ~NoFreeDescriptors() { ::setrlimit(RLIMIT_NOFILE, &saved); }

private:
    // The limits as they were before lowering; the destructor writes them back whole.
    rlimit saved{};
};

// Each test gets its own temporary directory, a channel rooted there and the lease that claiming
// it produced; serve hands the lease's listening socket to the server.
class InstanceServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        channel.emplace(root, ":3");
        auto claimed = channel->tryClaim();
        // Both the claim and the lease must exist: the outer result fails on an error, and an
        // empty optional means nothing was claimed, so there would be no socket to serve.
        ASSERT_TRUE(claimed && claimed->has_value());
        lease.emplace(std::move(**claimed));
    }
    // Releases the claim at the end of each test; the test's own server was a local of the test
    // body and is already destroyed by then.
    void TearDown() override { lease.reset(); }

    // Starts a server on the lease's socket that answers with `handler`.
    std::unique_ptr<InstanceServer> serve(InstanceServer::Handler handler,
                                          InstanceServer::PeerCheck check = {},
                                          InstanceServer::Logger log = {}) {
        auto server =
            std::make_unique<InstanceServer>(std::move(handler), std::move(check), std::move(log));
        // The socket is moved out of the lease, so the server owns it from here. EXPECT is used
        // rather than ASSERT because a fatal assertion cannot return from a function that returns
        // a value; the server is returned even if listening failed.
        const auto listening = server->listen(lease->takeListeningSocket());
        EXPECT_TRUE(listening) << listening.error().description;
        return server;
    }

    // Runs `client` on its own thread (as another process would) while this thread runs
    // the event loop.
    void whileServing(const std::function<void()>& client) {
        // Written by the client thread and read by this one, hence atomic.
        std::atomic<bool> done = false;
        std::thread thread([&] {
            client();
            done = true;
        });
        // The loop gives up after 10 s so that a client that hangs cannot keep the event loop
        // spinning forever; join still waits for the thread to end.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        thread.join();
        // One more pass delivers whatever the server posted while the client was finishing, such
        // as the cleanup of a closed connection.
        QCoreApplication::processEvents();
    }

    Result<CommandReply> forward(const std::vector<std::string>& arguments) {
        // Starts as an internal error. If the client stops at an ASSERT, which only returns from
        // the lambda, the test is left with a failure rather than a success.
        Result<CommandReply> reply = fail(ErrorCode::internal, "no answer");
        whileServing([&] {
            const auto request = InstanceMessage::encodeRequest(arguments);
            ASSERT_TRUE(request);
            // claimOrForward either forwards the request to the running instance and returns its
            // reply line, or claims the instance itself. The fixture already holds the claim, so a
            // claim here means the server could not be reached.
            auto joined = channel->claimOrForward(*request, InstanceMessage::maxReplyBytes, 1s, 5s);
            if (!joined) {
                reply = std::unexpected(joined.error());
                return;
            }
            // A string is the server's reply line; the other alternative would be a fresh claim.
            ASSERT_TRUE(std::holds_alternative<std::string>(*joined)) << "claimed instead";
            reply = InstanceMessage::decodeReply(std::get<std::string>(*joined));
        });
        return reply;
    }

    // Sends raw bytes and returns the decoded answer.
    Result<CommandReply> sendRaw(const std::string& bytes) {
        Result<CommandReply> reply = fail(ErrorCode::internal, "no answer");
        whileServing([&] {
            // Connects directly and writes the bytes as given, without encoding, so malformed or
            // oversized requests reach the server. exchange then reads one reply of at most
            // maxReplyBytes within 5 s.
            auto connection = channel->connect();
            ASSERT_TRUE(connection);
            const auto line = InstanceChannel::exchange(connection->get(), bytes,
                                                        InstanceMessage::maxReplyBytes, 5s);
            if (!line) {
                reply = std::unexpected(line.error());
                return;
            }
            reply = InstanceMessage::decodeReply(*line);
        });
        return reply;
    }

    // Declaration order matters: root is taken from directory, which must already exist, and the
    // lease is destroyed before the channel and the directory.
    test::TemporaryDirectory directory{"quillet-server"};
    fs::path root = directory.path();
    std::optional<InstanceChannel> channel;
    std::optional<InstanceLease> lease;
};

TEST_F(InstanceServerTest, ForwardedCommandReachesTheControllerAndItsAnswerComesBack) {
    std::vector<GlobalShortcutAction> actions;
    std::vector<WindowId> pinned;
    // Only the two callbacks these commands need are given. The handler below passes each Reply on
    // to the dispatcher unchanged.
    CommandDispatcher dispatcher(CommandDispatcher::Target{
        .handleGlobalShortcut = [&](GlobalShortcutAction a) { actions.push_back(a); },
        .pinWindow =
            [&](WindowId id, CommandDispatcher::Outcome done) {
                pinned.push_back(id);
                // Answering at once with an empty outcome is what makes pin-window succeed.
                done({});
            },
    });
    auto server = serve([&](const auto& arguments, InstanceServer::Reply reply) {
        dispatcher.dispatch(arguments, std::move(reply));
    });

    const auto toggled = forward({"toggle-capture"});
    ASSERT_TRUE(toggled) << toggled.error().description;
    EXPECT_EQ(*toggled, CommandReply{});
    EXPECT_EQ(actions, std::vector{GlobalShortcutAction::toggleCapture()});

    // The window ID is written in hexadecimal and arrives as 0x400001, so the 0x form is parsed.
    const auto pin = forward({"pin-window", "0x400001"});
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->status, ExitStatus::success);
    EXPECT_EQ(pinned, std::vector<WindowId>{0x400001});

    // An unknown command is a usage error, while pin-region is known but answered as a failure
    // with its message. Neither reaches handleGlobalShortcut, so only the first toggle is
    // recorded.
    const auto bogus = forward({"bogus"});
    ASSERT_TRUE(bogus);
    EXPECT_EQ(bogus->status, ExitStatus::usage);
    const auto region = forward({"pin-region"});
    ASSERT_TRUE(region);
    EXPECT_EQ(region->status, ExitStatus::failure);
    EXPECT_EQ(region->message, "quillet: region selection is not available in this version\n");
    EXPECT_EQ(actions.size(), 1u);
}

// The connection is held until the operation reports, however long after the request that
// is, and only its first answer is sent.
TEST_F(InstanceServerTest, AnAnswerGivenLaterReachesTheWaitingCaller) {
    // Copies of each Reply are kept so that the timer can answer after the handler has returned.
    std::vector<InstanceServer::Reply> waiting;
    auto server =
        serve([&](const auto&, InstanceServer::Reply reply) { waiting.push_back(reply); });
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, [&] {
        // ASSERT here only leaves the timer lambda; a missing request still fails the test.
        ASSERT_EQ(waiting.size(), 1u);
        // The first answer is sent. The second call on the same Reply must be ignored, which the
        // final comparison shows because it sees only the refusal.
        waiting[0](CommandReply{.status = ExitStatus::failure, .message = "quillet: refused\n"});
        waiting[0](CommandReply{.output = "a second answer\n"});
    });
    // Firing 300 ms after requestTimeout shows the connection is held past that period while the
    // operation is silent. The client's own limit of 9 s leaves room for this.
    later.start(InstanceServer::requestTimeout + 300ms);
    Result<CommandReply> reply = fail(ErrorCode::internal, "no answer");
    whileServing([&] {
        auto connection = channel->connect();
        ASSERT_TRUE(connection);
        const auto request =
            InstanceMessage::encodeRequest(std::vector<std::string>{"pin-window", "7"});
        ASSERT_TRUE(request);
        const auto line = InstanceChannel::exchange(connection->get(), *request,
                                                    InstanceMessage::maxReplyBytes, 9s);
        ASSERT_TRUE(line) << line.error().description;
        reply = InstanceMessage::decodeReply(*line);
    });
    ASSERT_TRUE(reply) << reply.error().description;
    EXPECT_EQ(*reply,
              (CommandReply{.status = ExitStatus::failure, .message = "quillet: refused\n"}));
}

TEST_F(InstanceServerTest, AnOperationThatNeverReportsIsAnsweredAsFailedInTime) {
    InstanceServer::Reply kept;
    auto server = serve([&](const auto&, InstanceServer::Reply reply) { kept = reply; });
    // With a 300 ms answer timeout the server sends the failure itself. The 5 s bound below shows
    // the client did not wait for its own timeout.
    server->setAnswerTimeout(300ms);
    const auto started = std::chrono::steady_clock::now();
    const auto reply = forward({"pin-window", "7"});
    ASSERT_TRUE(reply) << reply.error().description;
    EXPECT_EQ(reply->status, ExitStatus::failure);
    EXPECT_EQ(reply->message, "quillet: the command did not finish in time\n");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    // The operation reporting at last changes nothing and breaks nothing.
    ASSERT_TRUE(kept);
    // The handler still holds its Reply. Calling it after the timeout's answer must neither send
    // anything nor crash, and processEvents lets any work it posted run.
    kept(CommandReply{});
    QCoreApplication::processEvents();
}

TEST_F(InstanceServerTest, ACallerThatLeavesBeforeTheAnswerIsNoFault) {
    // The first request waits; later ones are answered at once.
    InstanceServer::Reply kept;
    // The first request's Reply is kept unanswered. Every later request is answered at once with
    // "next", which is how the final forward shows the server still works.
    auto server = serve([&](const auto&, InstanceServer::Reply reply) {
        if (kept)
            reply(CommandReply{.output = "next\n"});
        else
            kept = reply;
    });
    {
        auto connection = channel->connect();
        ASSERT_TRUE(connection);
        const auto request =
            InstanceMessage::encodeRequest(std::vector<std::string>{"pin-frontmost"});
        ASSERT_TRUE(request);
        // Written raw rather than through exchange, so this thread can pump events itself and then
        // close the socket before any answer.
        ASSERT_EQ(::write(connection->get(), request->data(), request->size()),
                  static_cast<ssize_t>(request->size()));
        // Whatever else it sends while it waits is dropped.
        const std::string more(64 * 1024, 'x');
        (void)::write(connection->get(), more.data(), more.size());
        // Pumps events until the handler has taken the request, for at most 2 s.
        const auto until = std::chrono::steady_clock::now() + 2s;
        while (!kept && std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(kept) << "the request was not handled";
    } // the caller goes away
    // The caller's socket closed at the end of the block. 200 ms of events lets the server see the
    // hang-up, and the DeferredDelete pass runs objects scheduled with deleteLater, so the late
    // answer below meets a connection that is already gone.
    const auto until = std::chrono::steady_clock::now() + 200ms;
    while (std::chrono::steady_clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Answering a caller that has left must not fail or disturb the server.
    kept(CommandReply{.output = "nobody hears this\n"});
    QCoreApplication::processEvents();

    // And the server goes on answering others.
    const auto answered = forward({"close-all"});
    ASSERT_TRUE(answered) << answered.error().description;
    EXPECT_EQ(answered->output, "next\n");
}

TEST_F(InstanceServerTest, PeerOfAnotherUserIsDroppedUnheard) {
    int handled = 0;
    int checked = 0;
    auto server = serve(
        [&](const auto&, InstanceServer::Reply reply) {
            ++handled;
            reply({});
        },
        [&](int fd) -> Status {
            ++checked;
            EXPECT_GE(fd, 0);
            return fail(ErrorCode::permissionDenied, "refused a connection from user 1234");
        });
    const auto reply = forward({"close-all"});
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().code, ErrorCode::io) << reply.error().description;
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(handled, 0);
}

TEST_F(InstanceServerTest, OversizedOrUnreadableRequestsAreUsageErrors) {
    int handled = 0;
    auto server = serve([&](const auto&, InstanceServer::Reply reply) {
        ++handled;
        reply({});
    });
    // The request is longer than the server accepts and has no line end; it is still answered, as
    // a usage error.
    const auto tooLong = sendRaw(std::string(InstanceMessage::maxRequestBytes + 10, 'x'));
    ASSERT_TRUE(tooLong) << tooLong.error().description;
    EXPECT_EQ(tooLong->status, ExitStatus::usage);

    // Readable JSON with the wrong kind of value for arguments is also a usage error. Neither
    // request reaches the handler.
    const auto garbage = sendRaw("{\"arguments\": 5}\n");
    ASSERT_TRUE(garbage) << garbage.error().description;
    EXPECT_EQ(garbage->status, ExitStatus::usage);
    EXPECT_EQ(handled, 0);
}

TEST_F(InstanceServerTest, RunningOutOfDescriptorsPausesAcceptingAndLogsItOnce) {
    std::vector<std::string> logged;
    auto server =
        serve([](const auto&, InstanceServer::Reply reply) { reply({.output = "done\n"}); }, {},
              [&](const std::string& line) { logged.push_back(line); });
    // Connected and sent before the shortage: they wait in the socket's queue.
    std::vector<UniqueFd> waiting;
    const auto request = InstanceMessage::encodeRequest(std::vector<std::string>{"close-all"});
    ASSERT_TRUE(request);
    // Each connection is made and its request written before the shortage. The three wait in the
    // listening socket's queue with their requests buffered.
    for (int i = 0; i < 3; ++i) {
        auto connection = channel->connect();
        ASSERT_TRUE(connection);
        ASSERT_EQ(::write(connection->get(), request->data(), request->size()),
                  static_cast<ssize_t>(request->size()));
        waiting.push_back(std::move(*connection));
    }
    {
        // For five retry delays no descriptor can be opened, so each attempt to accept fails with
        // EMFILE; the server keeps retrying but logs only once.
        NoFreeDescriptors shortage;
        const auto until = std::chrono::steady_clock::now() + 5 * InstanceServer::acceptRetryDelay;
        while (std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // A single line carries the prefix and the EMFILE error text, however many attempts failed.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_TRUE(logged[0].starts_with("quillet: instance socket: ")) << logged[0];
    EXPECT_NE(logged[0].find(std::strerror(EMFILE)), std::string::npos) << logged[0];

    // Once descriptors are free again the queued commands are answered, and new ones too.
    for (const UniqueFd& connection : waiting) {
        Result<std::string> line = fail(ErrorCode::internal, "no answer");
        whileServing([&] {
            line =
                InstanceChannel::exchange(connection.get(), "", InstanceMessage::maxReplyBytes, 5s);
        });
        ASSERT_TRUE(line) << line.error().description;
        const auto reply = InstanceMessage::decodeReply(*line);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->output, "done\n");
    }
    // A new connection after the shortage is served too, and recovering adds no log line.
    const auto later = forward({"close-all"});
    ASSERT_TRUE(later) << later.error().description;
    EXPECT_EQ(later->output, "done\n");
    EXPECT_EQ(logged.size(), 1u);
}

} // namespace
} // namespace quillet
