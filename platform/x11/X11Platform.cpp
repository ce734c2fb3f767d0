/*
 * Builds the X11 Platform. It opens one shared XConnection, starts the availability tracker, then
 * makes each service. A service whose creation can fail is left empty on failure, and a
 * startFailed gap naming it is recorded. Last, availability is told which services exist. A
 * failure to open the connection or start availability fails the whole platform.
 */
#include "platform/x11/X11Platform.h"

#include "platform/linux/AppEnvironment.h"
#include "platform/linux/BuildAnalytics.h"
#include "platform/linux/HttpsHelper.h"
#include "platform/linux/XdgLoginItems.h"
#include "platform/qt/QtScreens.h"
#include "platform/x11/SessionDetection.h"
#include "platform/x11/X11Accessibility.h"
#include "platform/x11/X11Availability.h"
#include "platform/x11/X11EventPoster.h"
#include "platform/x11/X11FloatingPanels.h"
#include "platform/x11/X11HotKeys.h"
#include "platform/x11/X11KeyMonitor.h"
#include "platform/x11/X11MotionPreference.h"
#include "platform/x11/X11OverlayWindows.h"
#include "platform/x11/X11Permissions.h"
#include "platform/x11/X11WindowCoverage.h"
#include "platform/x11/X11WindowServer.h"
#include "platform/x11/X11WindowStack.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XConnection.h"
#include "platform/x11/capture/X11CaptureService.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdlib>
#include <utility>

namespace quillet {

namespace {

// A service counts as made when its member is non-null. Overlays needs both the window stack and
// the overlay windows. Window coverage and permissions have no entry here.
std::vector<PlatformService> servicesOf(const Platform& p) {
    const std::pair<PlatformService, bool> services[] = {
        {PlatformService::windowList, p.windowServer != nullptr},
        {PlatformService::screens, p.screens != nullptr},
        {PlatformService::capture, p.capture != nullptr},
        {PlatformService::windowControl, p.accessibility != nullptr},
        {PlatformService::applications, p.workspace != nullptr},
        {PlatformService::hotKeys, p.hotKeys != nullptr},
        {PlatformService::keyMonitor, p.keyMonitor != nullptr},
        {PlatformService::eventPoster, p.eventPoster != nullptr},
        {PlatformService::loginItems, p.loginItems != nullptr},
        {PlatformService::network, p.http != nullptr},
        {PlatformService::analytics, p.analytics != nullptr},
        {PlatformService::floatingPanels, p.floatingPanels != nullptr},
        {PlatformService::motionPreference, p.motionPreference != nullptr},
        {PlatformService::overlays, p.windowStack != nullptr && p.overlayWindows != nullptr},
    };
    std::vector<PlatformService> made;
    for (const auto& [service, present] : services)
        if (present)
            made.push_back(service);
    return made;
}

} // namespace

Result<std::unique_ptr<Platform>> makeX11Platform(const std::string& displayName) {
    auto connection = XConnection::open(displayName);
    if (!connection)
        return std::unexpected(connection.error());

    // Window watches, process exits and desktop changes are noticed on threads of their own;
    // their callbacks run on the event loop.
    const PostToMainThread post = [](std::function<void()> call) {
        // A queued call runs later on the thread of the application object, even when posted from
        // that thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call),
                                  Qt::QueuedConnection);
    };
    const bool wayland =
        isWaylandSession(std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"));
    auto started = X11Availability::start(displayName, wayland, post);
    if (!started)
        return std::unexpected(started.error());
    // This reference stays valid after the unique_ptr moves into `result`, because moving the
    // pointer does not move the object. Accessibility and permissions keep it.
    X11Availability& availability = **started;

    auto result = std::make_unique<Platform>();
    result->availability = std::move(*started);
    // If the event connection cannot be made, the window server runs without it and no gap is
    // recorded.
    auto listEvents = X11WindowListEvents::create(displayName);
    result->windowServer = std::make_unique<X11WindowServer>(
        *connection, listEvents ? std::move(*listEvents) : nullptr);
    // The displays as Qt reports them (RandR outputs through its own connection).
    result->screens = std::make_unique<QtScreens>();
    result->floatingPanels = std::make_unique<X11FloatingPanels>(*connection);
    result->eventPoster = std::make_unique<X11EventPoster>(*connection);
    // Gaps are collected here and handed over only with the final service list.
    std::vector<AvailabilityGap> startGaps;
    result->windowStack = std::make_unique<X11WindowStack>(*connection);
    if (auto overlays = X11OverlayWindows::forToolkit(*connection))
        result->overlayWindows = std::move(*overlays);
    else
        startGaps.push_back(
            {GapCause::startFailed, overlays.error().description, {PlatformService::overlays}});
    if (auto capture = X11CaptureService::create(displayName))
        result->capture = std::move(*capture);
    else
        startGaps.push_back(
            {GapCause::startFailed, capture.error().description, {PlatformService::capture}});
    // The HTTP client must exist before the analytics, which takes a reference to it.
    result->http =
        std::make_unique<HelperProcessHttpClient>(QCoreApplication::applicationFilePath());
    result->analytics = std::make_unique<BuildAnalytics>(
        std::string(AppEnvironment::analyticsHost()), *result->http);
    result->accessibility =
        std::make_unique<X11Accessibility>(*connection, availability, displayName, post);
    result->workspace = std::make_unique<X11Workspace>(*connection, post);
    result->permissions = std::make_unique<X11Permissions>(availability);
    result->loginItems = std::make_unique<XdgLoginItems>(XdgLoginItems::forThisProcess());
    if (auto motion = X11MotionPreference::create(displayName))
        result->motionPreference = std::move(*motion);
    else
        startGaps.push_back({GapCause::startFailed,
                             motion.error().description,
                             {PlatformService::motionPreference}});
    if (auto hotKeys = X11HotKeys::create(displayName, post))
        result->hotKeys = std::move(*hotKeys);
    else
        startGaps.push_back(
            {GapCause::startFailed, hotKeys.error().description, {PlatformService::hotKeys}});
    // The key monitor is constructed directly, so it always counts as made.
    result->keyMonitor = std::make_unique<X11KeyMonitor>(displayName, post);
    // Without it (a second connection refused) windows count as never covered: the guide
    // then animates behind other windows, which costs a little and breaks nothing.
    if (auto coverage = X11WindowCoverage::create(displayName))
        result->windowCoverage = std::move(*coverage);

    // This runs last, after every member is set, because servicesOf reads which members are
    // non-null.
    availability.setServices(servicesOf(*result), std::move(startGaps));
    return result;
}

} // namespace quillet
