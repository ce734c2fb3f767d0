/*
 * Runs a loop on its own thread that hands every queued event to onEvent and calls afterEvents
 * once after each non-empty batch. It then blocks in poll() on the X socket and on an eventfd that
 * wake() writes to. The destructor sets stopping, wakes the loop and joins it. A broken connection
 * calls onLost and ends the loop.
 */
#include "platform/x11/keys/XEventThread.h"

#include "platform/x11/XReply.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quillet {

XEventThread::XEventThread(xcb_connection_t* connection, EventHandler onEvent,
                           std::function<void()> afterEvents, std::function<void()> onLost)
    : connection(connection), onEvent(std::move(onEvent)), afterEvents(std::move(afterEvents)),
      onLost(std::move(onLost)), wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      thread([this] { run(); }) {}

XEventThread::~XEventThread() {
    stopping = true;
    wake();
    thread.join();
    if (wakeFd >= 0)
        close(wakeFd);
}

void XEventThread::wake() {
    const std::uint64_t one = 1;
    (void)!write(wakeFd, &one, sizeof one);
}

void XEventThread::run() {
    const int xFd = xcb_get_file_descriptor(connection);
    while (!stopping) {
        bool any = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            XReply<xcb_generic_event_t> owned(event);
            onEvent(*event);
            any = true;
        }
        if (any && afterEvents) {
            afterEvents();
            // Replies it waited for may have queued events without waking poll().
            continue;
        }
        if (xcb_connection_has_error(connection)) {
            if (onLost)
                onLost();
            return;
        }
        pollfd fds[] = {{xFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        // Without a wake descriptor the stop flag is looked at a few times a second instead.
        if (poll(fds, wakeFd >= 0 ? 2 : 1, wakeFd >= 0 ? -1 : 200) < 0 && errno != EINTR)
            return;
        if (fds[1].revents & POLLIN) {
            // Reading the eventfd resets its counter, so the next poll() blocks again instead of
            // returning at once.
            std::uint64_t count = 0;
            (void)!read(wakeFd, &count, sizeof count);
        }
    }
}

} // namespace quillet
