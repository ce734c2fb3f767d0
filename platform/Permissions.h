// Whether capture and window control can work, asking again on every call. X11 has no
// consent model: a permission is granted when the server offers what the feature needs, and
// a request cannot change the answer. Under a Wayland session only X11 (XWayland) windows can
// be seen and moved; that is reported here so the permission views can say so. Always
// available; it is the source of the "not granted" answers when something is missing.
//
// Threads: main thread; answers come from facts gathered at start and do not block.
#pragma once

#include <string>
#include <vector>

namespace quillet {

// What is missing, for the explanation shown where the permission states are listed.
enum class MissingCapability {
    // An X extension the feature needs; `detail` names it (for example "Composite").
    xExtension,
    // No window manager that publishes the window list and honours moves and raises (empty
    // `detail`), or one that lacks a hint the feature needs (`detail` names it).
    windowManager,
    // The X server refused us (for example an untrusted ssh -X connection).
    serverAccess,
    // What the feature needs could not be started; `detail` says why.
    serviceFailed,
};

struct PermissionGap {
    MissingCapability capability = MissingCapability::xExtension;
    std::string detail = {};

    friend bool operator==(const PermissionGap&, const PermissionGap&) = default;
};

class Permissions {
public:
    virtual ~Permissions() = default;

    // Capturing other applications' windows works now.
    virtual bool screenCaptureGranted() const = 0;
    // What a request can do on this platform; returns the state after it (a refusal stays a
    // refusal: nothing prompts the user here).
    virtual bool requestScreenCapture() = 0;
    // Moving, raising and observing other applications' windows works now.
    virtual bool accessibilityGranted() const = 0;
    // The answer is not relied on; callers read accessibilityGranted() afterwards.
    virtual void requestAccessibility() = 0;

    // The desktop session is Wayland (we run through XWayland).
    virtual bool isWaylandSession() const = 0;
    // Why screen capture is not granted; empty when it is.
    virtual std::vector<PermissionGap> screenCaptureGaps() const = 0;
    // Why accessibility is not granted; empty when it is.
    virtual std::vector<PermissionGap> accessibilityGaps() const = 0;
};

} // namespace quillet
