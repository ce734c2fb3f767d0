// EventPoster on X11: a forwarded scroll becomes synthetic wheel button presses and releases
// (4 up, 5 down, 6 left, 7 right) sent with SendEvent to the deepest child window under the
// point, propagating up to the first window that listens for buttons. The pointer does not
// move. Clients that read pointer input only through XInput2, or refuse synthetic events
// (xterm by default), do not scroll; the send itself still succeeds.
#pragma once

#include "platform/EventPoster.h"
#include "platform/x11/XConnection.h"

#include <memory>

namespace quillet {

class X11EventPoster final : public EventPoster {
public:
    explicit X11EventPoster(std::shared_ptr<XConnection> connection);

    Status postScroll(WindowId window, Point location, ScrollDelta delta) override;

private:
    std::shared_ptr<XConnection> connection;
    // Fractions of a notch not sent yet, kept for the window they were meant for.
    WindowId pendingWindow = 0;
    ScrollDelta pending;
};

} // namespace quillet
