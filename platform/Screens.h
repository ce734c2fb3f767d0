// The displays, their usable areas and scale, and the pointer. Always available: with no
// display information at all the list is empty and the main screen is nothing, and callers
// fall back as their own rules say.
//
// Threads: main thread only; calls do not block beyond one X round trip for the pointer.
// The change callback arrives on the main thread.
#pragma once

#include "core/geometry/Point.h"
#include "core/geometry/Rect.h"
#include "platform/Identifiers.h"
#include "platform/Subscription.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

struct Screen {
    DisplayId id = 0;
    // The whole display, in screen space.
    Rect frame = {};
    // The display without panels and docks (the work area), in screen space.
    Rect visibleFrame = {};
    // Device pixels per point. X11 geometry is already in device pixels, so this is the one
    // ratio Qt uses for every screen.
    double devicePixelRatio = 1.0;
    std::string name = {};

    friend bool operator==(const Screen&, const Screen&) = default;
};

class Screens {
public:
    virtual ~Screens() = default;

    // The first entry is the primary display, whose corner anchors screen space.
    virtual std::vector<Screen> screens() const = 0;
    // The screen the user is working on: the one holding the active window, else the first.
    virtual std::optional<Screen> mainScreen() const = 0;
    // P of the coordinate rule (core/geometry/CoordinateSpaces.h): the first screen's maximum
    // y in window-server space. 0 when there is no screen.
    virtual double primaryMaxY() const = 0;
    // The pointer in screen space; nothing when it cannot be read (no pointer, the server
    // does not answer).
    virtual std::optional<Point> pointerLocation() const = 0;

    // Called after displays are added, removed, moved or rescaled.
    virtual std::unique_ptr<Subscription> observeChanges(std::function<void()> onChange) = 0;
};

} // namespace quillet
