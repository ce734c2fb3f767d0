// Sending synthetic input to another application's window: scroll forwarding from the
// preview to the source window. Clients that ignore synthetic events (some toolkits do)
// simply do not scroll; that is not an error. When the service is unavailable every call
// fails with ErrorCode::unavailable.
//
// Threads: main thread; one X round trip to find the window under the point.
#pragma once

#include "core/common/Result.h"
#include "core/geometry/Point.h"
#include "platform/Identifiers.h"

namespace quillet {

// Wheel movement in notches, with the signs of QWheelEvent::angleDelta() / 120: positive
// vertical scrolls up (away from the user), positive horizontal scrolls left. Fractions
// accumulate until a whole notch is sent.
struct ScrollDelta {
    double horizontal = 0;
    double vertical = 0;

    friend bool operator==(const ScrollDelta&, const ScrollDelta&) = default;
};

class EventPoster {
public:
    virtual ~EventPoster() = default;

    // Scrolls the deepest child of `window` under `location` (window-server space). Fails
    // with notFound when the window is gone.
    virtual Status postScroll(WindowId window, Point location, ScrollDelta delta) = 0;
};

} // namespace quillet
