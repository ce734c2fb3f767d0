/*
 * A loop that runs prepare, polls the returned descriptors plus an eventfd, empties the eventfd,
 * then runs handle. wake writes to the eventfd, and the destructor sets stopping, wakes the thread
 * and joins it. WatchCallback shares an atomic flag with its subscription, and whichever side
 * clears the flag first decides whether the callback runs.
 */
#include "platform/linux/WatchThread.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace quillet {

namespace {

class CallbackSubscription final : public Subscription {
public:
    CallbackSubscription(std::shared_ptr<std::atomic<bool>> live, std::function<void()> unwatch)
        : live(std::move(live)), unwatch(std::move(unwatch)) {}
    // The flag is cleared before unwatch runs, so a delivery already posted to the main thread
    // finds it false and does nothing.
    ~CallbackSubscription() override {
        live->store(false);
        if (unwatch)
            unwatch();
    }

private:
    std::shared_ptr<std::atomic<bool>> live;
    std::function<void()> unwatch;
};

} // namespace

Result<std::unique_ptr<WatchThread>> WatchThread::start(Prepare prepare, Handle handle) {
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0)
        return fail(ErrorCode::unavailable, "no event descriptor for a watch thread");
    return std::unique_ptr<WatchThread>(
        new WatchThread(wakeFd, std::move(prepare), std::move(handle)));
}

// thread is the last member declared, so it starts only after wakeFd, prepare and handle are set.
WatchThread::WatchThread(int wakeFd, Prepare prepare, Handle handle)
    : wakeFd(wakeFd), prepare(std::move(prepare)), handle(std::move(handle)),
      thread([this] { run(); }) {}

WatchThread::~WatchThread() {
    stopping.store(true);
    wake();
    thread.join();
    close(wakeFd);
}

// The eventfd adds up its writes, so several wakes before the thread reads come back as a single
// wake-up.
void WatchThread::wake() const {
    const std::uint64_t one = 1;
    (void)!write(wakeFd, &one, sizeof one);
}

void WatchThread::run() {
    while (!stopping.load()) {
        std::optional<Wait> wait = prepare();
        if (!wait)
            return;
        std::vector<pollfd> descriptors = std::move(wait->descriptors);
        const std::size_t watched = descriptors.size();
        descriptors.push_back({wakeFd, POLLIN, 0});
        if (poll(descriptors.data(), descriptors.size(), wait->timeoutMs) < 0 && errno != EINTR)
            return;
        // Reading resets the counter to zero; otherwise every later poll would return at once.
        if (descriptors.back().revents & POLLIN) {
            std::uint64_t count = 0;
            (void)!read(wakeFd, &count, sizeof count);
        }
        if (stopping.load())
            return;
        // The span stops before the wake descriptor, which was appended last.
        handle(std::span<const pollfd>(descriptors.data(), watched));
    }
}

WatchCallback::WatchCallback(std::function<void()> callback)
    : callback(std::move(callback)), live(std::make_shared<std::atomic<bool>>(true)) {}

std::unique_ptr<Subscription> WatchCallback::subscription(std::function<void()> unwatch) const {
    return std::make_unique<CallbackSubscription>(live, std::move(unwatch));
}

// The callback is moved into the posted call, so each WatchCallback delivers once; exchange(false)
// lets at most one run happen.
void WatchCallback::deliver(const PostToMainThread& post) {
    post([callback = std::move(callback), live = live] {
        if (live->exchange(false))
            callback();
    });
}

} // namespace quillet
