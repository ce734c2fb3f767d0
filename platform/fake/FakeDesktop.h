// An in-memory desktop for tests: applications, windows in stacking order, screens, the
// pointer, permissions, a keyboard, capture streams and a scripted network. Tests change it
// directly (a window moves, an application quits, a key is pressed) and read back every call
// the application made through the platform interfaces, in order, from one call log.
//
// Everything is synchronous and deterministic: callbacks run inside the call that caused them
// (a destroyed window notifies its observers before destroyWindow returns), except where an
// interface promises otherwise (HTTP completions wait for network().deliverPending(); capture
// starts wait for capture().completePendingStarts() once deferred). All methods are safe from
// any thread; no lock is held while a callback runs.
#pragma once

#include "core/availability/AvailabilityReport.h"
#include "core/common/Result.h"
#include "core/geometry/Rect.h"
#include "core/hovertrigger/HoverTriggerWindow.h"
#include "core/pinmemory/WindowIdentity.h"
#include "core/sourcetracking/SourceWindowState.h"
#include "platform/Identifiers.h"
#include "platform/LoginItems.h"
#include "platform/Permissions.h"
#include "platform/PixelImage.h"
#include "platform/Platform.h"
#include "platform/Screens.h"
#include "platform/fake/FakeCall.h"
#include "platform/fake/FakeCaptureHub.h"
#include "platform/fake/FakeKeyboard.h"
#include "platform/fake/FakeNetwork.h"
#include "platform/fake/FakeObservers.h"
#include "platform/fake/FakeOverlayHub.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

struct FakeApplication {
    ProcessId pid = 0;
    std::string name = {};
    std::optional<std::string> bundleIdentifier = {};
    // The icon is a solid square of this colour (0xAARRGGBB); none: the application has no
    // icon.
    std::optional<std::uint32_t> iconColour = {};
};

struct FakeWindow {
    // 0 asks openWindow for a fresh id.
    WindowId id = 0;
    ProcessId pid = 0;
    // Window-server space.
    Rect frame = {};
    std::optional<std::string> title = {};
    int layer = 0;
    double alpha = 1.0;
    // Desktop backgrounds and docks: never listed as on screen or shareable.
    bool isDesktopElement = false;
    bool isMinimized = false;
    bool isOnCurrentDesktop = true;
    // Shown on every desktop, so on the current one whatever isOnCurrentDesktop says.
    bool isSticky = false;
    // The picture: a solid colour (0xAARRGGBB) unless `picture` is set, which is then used
    // as it is, whatever the window's size.
    std::uint32_t colour = 0xff808080;
    std::optional<PixelImage> picture = {};
    // Bumped whenever the picture or the size changes.
    std::uint64_t pictureVersion = 1;
    // What the real stacking order says about it (the window manager's type, or a popup that
    // names none).
    HoverTriggerWindowType type = HoverTriggerWindowType::normal;
    // The window manager's title bar at the top of the frame; the client area is the rest.
    double titleBarHeight = 0;
    // A popup, tooltip or notification the window manager never sees: only the stacking order
    // lists it, the window list and the capture service do not.
    bool isOverrideRedirect = false;
    // The window's own icon, a solid square of this colour; none: its application's icon.
    std::optional<std::uint32_t> iconColour = {};
    // What else it says about itself (see WindowIdentity); empty: not set.
    std::string desktopFileId = {};
    std::string instanceName = {};
    std::string className = {};
    std::string role = {};

    bool isOnScreen() const {
        return !isMinimized && (isOnCurrentDesktop || isSticky) && !isDesktopElement;
    }
    // As the window manager reports it: the current desktop is 1, another one is 2.
    WindowDesktopPlacement desktopPlacement() const {
        return {.isMinimized = isMinimized,
                .isIconic = !isOnScreen(),
                .desktop = isSticky             ? everyDesktop
                           : isOnCurrentDesktop ? 1u
                                                : 2u,
                .currentDesktop = 1u};
    }
    Rect clientFrame() const {
        return {frame.x, frame.y + titleBarHeight, frame.width, frame.height - titleBarHeight};
    }
    WindowIdentity identity() const {
        return {desktopFileId, instanceName, className, role, title.value_or("")};
    }
};

class FakeDesktop {
public:
    // One 1440 x 900 screen (id 1) at the origin, scale 1; the pointer at (0, 0); every
    // permission granted; this process is pid 4242 and no application runs.
    FakeDesktop();
    FakeDesktop(const FakeDesktop&) = delete;
    FakeDesktop& operator=(const FakeDesktop&) = delete;
    ~FakeDesktop();

    // A Platform whose services all act on this desktop. The desktop must outlive it.
    Platform makePlatform();

    // Applications.
    void launchApplication(FakeApplication application);
    // Destroys its windows (front to back), then notifies exit observers.
    void quitApplication(ProcessId pid);
    std::optional<FakeApplication> application(ProcessId pid) const;
    bool isRunning(ProcessId pid) const;
    ProcessId ownProcessId() const;
    void setOwnProcessId(ProcessId pid);

    // Windows. A new window opens at the front and becomes active; returns its id. Opening,
    // destroying and retitling a window notify the window-list observers.
    WindowId openWindow(FakeWindow window);
    void setWindowFrame(WindowId id, const Rect& frame);
    void moveWindow(WindowId id, Point topLeft);
    void resizeWindow(WindowId id, Size size);
    void setWindowTitle(WindowId id, std::optional<std::string> title);
    void setWindowMinimized(WindowId id, bool minimized);
    void setWindowOnCurrentDesktop(WindowId id, bool onCurrentDesktop);
    void setWindowSticky(WindowId id, bool sticky);
    void setWindowColour(WindowId id, std::uint32_t colour);
    void setWindowPicture(WindowId id, PixelImage picture);
    // Minimising, restoring, sticking and moving between desktops (raising included) notify
    // placement observers with the window's id.
    // Moves it to the front and makes it active (restoring it when minimised).
    void raiseWindow(WindowId id);
    // Removes it and notifies destruction observers and its capture streams.
    void destroyWindow(WindowId id);
    void setActiveWindow(std::optional<WindowId> id);
    std::optional<WindowId> activeWindow() const;
    std::optional<FakeWindow> window(WindowId id) const;
    // Front to back.
    std::vector<FakeWindow> windows() const;
    // The window's picture at its pixel size (frame size x pixelRatio()); nothing once it is
    // gone.
    std::optional<PixelImage> windowPicture(WindowId id) const;
    // `rect` (window-server space) of a display: black, with every on-screen window that is
    // not excluded painted back to front in its colour. Nothing when the display is gone.
    std::optional<PixelImage> displayPicture(DisplayId display, const Rect& rect,
                                             const std::vector<WindowId>& excluded) const;

    // Screens, in screen space; the first is the primary. P is the first screen's maxY unless
    // given (a primary screen that is not at the window-server origin).
    void setScreens(std::vector<Screen> screens, std::optional<double> primaryMaxY = {});
    void setMainScreen(std::optional<DisplayId> id);
    std::vector<Screen> screens() const;
    std::optional<Screen> mainScreen() const;
    double primaryMaxY() const;
    // Device pixels per point used for window pictures: the first screen's ratio, else 1.
    double pixelRatio() const;

    // The pointer, in screen space; nothing makes it unreadable.
    void movePointer(std::optional<Point> location);
    std::optional<Point> pointerLocation() const;

    // Permissions: granted exactly while no gap is set.
    void refuseScreenCapture(PermissionGap gap = {MissingCapability::xExtension, "Composite"});
    void grantScreenCapture();
    void refuseAccessibility(PermissionGap gap = {MissingCapability::windowManager, ""});
    void grantAccessibility();
    // Whether a request grants the permission (a refusal stays by default).
    void setGrantOnRequest(bool grant);
    bool grantsOnRequest() const;
    std::vector<PermissionGap> screenCaptureGaps() const;
    std::vector<PermissionGap> accessibilityGaps() const;
    void setWaylandSession(bool wayland);
    bool isWaylandSession() const;

    // The desktop's reduce-motion setting; a change notifies motion observers.
    void setReduceMotion(bool reduce);
    bool reducesMotion() const;

    // Whether one of Quillet's own windows is hidden under others; a change notifies the
    // coverage observers with the window and its new state.
    void setWindowCovered(WindowId window, bool covered);
    bool isWindowCovered(WindowId window) const;

    // The availability report: every service, no gap and a compositing manager, until set.
    // Setting it notifies the availability observers, also when it did not change.
    void setAvailability(AvailabilityReport report);
    AvailabilityReport availability() const;

    // Login item registration.
    void setLoginItemStatus(LoginItemStatus status);
    LoginItemStatus loginItemStatus() const;

    // Analytics events sent after start, in order.
    void addAnalyticsEvent(std::string event);
    std::vector<std::string> analyticsEvents() const;
    void setAnalyticsStarted(bool started);
    bool analyticsStarted() const;

    // Observers the fakes hand out subscriptions for.
    FakeObservers<WindowId>& destructionObservers() { return windowDestroyed; }
    FakeObservers<WindowId>& placementObservers() { return windowPlaced; }
    FakeObservers<ProcessId>& exitObservers() { return processExited; }
    FakeObservers<>& screenObservers() { return screensChanged; }
    FakeObservers<>& motionObservers() { return motionChanged; }
    FakeObservers<WindowId, bool>& coverageObservers() { return coverageChanged; }
    FakeObservers<>& availabilityObservers() { return availabilityChanged; }
    FakeObservers<>& windowListObservers() { return windowListChanged; }

    FakeKeyboard& keyboard() { return keys; }
    const FakeKeyboard& keyboard() const { return keys; }
    FakeCaptureHub& capture() { return captureHub; }
    const FakeCaptureHub& capture() const { return captureHub; }
    FakeNetwork& network() { return net; }
    const FakeNetwork& network() const { return net; }
    FakeOverlayHub& overlays() { return overlayHub; }
    const FakeOverlayHub& overlays() const { return overlayHub; }

    // The call log: one entry per platform call, "service.method" then the arguments.
    void record(std::string entry);
    std::vector<std::string> calls() const;
    // Entries whose "service.method" is `name`.
    std::size_t callCount(std::string_view name) const;
    void clearCalls();

    // Every later `call` fails with `error`, until cleared with nothing.
    void failCalls(FakeCall call, std::optional<Error> error);
    std::optional<Error> injectedFailure(FakeCall call) const;

private:
    std::vector<FakeWindow>::iterator findWindow(WindowId id);
    std::vector<FakeWindow>::const_iterator findWindow(WindowId id) const;
    void bumpPicture(FakeWindow& window);

    mutable std::mutex mutex;
    std::map<ProcessId, FakeApplication> applications;
    std::vector<FakeWindow> stack;
    // Far above the ids Qt's offscreen platform gives the program's own windows (a count from
    // 1), which the code under test tells apart from other windows by id.
    WindowId nextWindowId = 0x1000000;
    std::optional<WindowId> active;
    ProcessId ownPid = 4242;
    std::vector<Screen> screenList;
    std::optional<double> primaryMaxYOverride;
    std::optional<DisplayId> mainScreenId;
    std::optional<Point> pointer = Point{0, 0};
    std::vector<PermissionGap> captureGaps;
    std::vector<PermissionGap> controlGaps;
    bool grantOnRequest = false;
    bool wayland = false;
    bool reduceMotion = false;
    std::set<WindowId> coveredWindows;
    AvailabilityReport report =
        AvailabilityReport::of({allPlatformServices.begin(), allPlatformServices.end()}, {}, true);
    LoginItemStatus loginStatus = LoginItemStatus::notRegistered;
    bool analyticsRunning = false;
    std::vector<std::string> analytics;
    std::vector<std::string> log;
    std::map<FakeCall, Error> failures;

    FakeObservers<WindowId> windowDestroyed;
    FakeObservers<WindowId> windowPlaced;
    FakeObservers<ProcessId> processExited;
    FakeObservers<> screensChanged;
    FakeObservers<> motionChanged;
    FakeObservers<WindowId, bool> coverageChanged;
    FakeObservers<> availabilityChanged;
    FakeObservers<> windowListChanged;
    FakeKeyboard keys{*this};
    FakeCaptureHub captureHub{*this};
    FakeNetwork net{*this};
    FakeOverlayHub overlayHub;
};

} // namespace quillet
