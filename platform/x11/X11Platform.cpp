#include "platform/x11/X11Platform.h"

#include "platform/linux/AppEnvironment.h"
#include "platform/linux/BuildAnalytics.h"
#include "platform/linux/QtHttpClient.h"
#include "platform/qt/QtScreens.h"
#include "platform/x11/SessionDetection.h"
#include "platform/x11/X11Accessibility.h"
#include "platform/x11/X11FloatingPanels.h"
#include "platform/x11/X11HotKeys.h"
#include "platform/x11/X11KeyMonitor.h"
#include "platform/x11/X11MotionPreference.h"
#include "platform/x11/X11Permissions.h"
#include "platform/x11/X11WindowServer.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XConnection.h"
#include "platform/x11/capture/X11CaptureService.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace quillet {

namespace {

std::vector<std::string> missingServicesOf(const Platform& p) {
    const std::pair<const char*, bool> services[] = {
        {"windowServer", p.windowServer != nullptr},
        {"screens", p.screens != nullptr},
        {"capture", p.capture != nullptr},
        {"accessibility", p.accessibility != nullptr},
        {"workspace", p.workspace != nullptr},
        {"hotKeys", p.hotKeys != nullptr},
        {"keyMonitor", p.keyMonitor != nullptr},
        {"eventPoster", p.eventPoster != nullptr},
        {"permissions", p.permissions != nullptr},
        {"loginItems", p.loginItems != nullptr},
        {"http", p.http != nullptr},
        {"analytics", p.analytics != nullptr},
        {"floatingPanels", p.floatingPanels != nullptr},
        {"motionPreference", p.motionPreference != nullptr},
    };
    std::vector<std::string> missing;
    for (const auto& [name, present] : services) {
        if (!present) {
            missing.emplace_back(name);
        }
    }
    return missing;
}

} // namespace

Result<std::unique_ptr<X11Platform>> makeX11Platform(const std::string& displayName) {
    auto connection = XConnection::open(displayName);
    if (!connection) {
        return std::unexpected(connection.error());
    }
    auto result = std::make_unique<X11Platform>();
    result->isWaylandSession =
        isWaylandSession(std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"));
    if (result->isWaylandSession) {
        std::fprintf(stderr, "quillet: this is a Wayland session: only X11 (XWayland) windows "
                             "can be seen, captured and moved\n");
    }

    result->windowServer = std::make_unique<X11WindowServer>(*connection);
    // The displays as Qt reports them (RandR outputs through its own connection).
    result->screens = std::make_unique<QtScreens>();
    result->floatingPanels = std::make_unique<X11FloatingPanels>(*connection);
    if (auto capture = X11CaptureService::create(displayName)) {
        result->capture = std::move(*capture);
    } else {
        std::fprintf(stderr, "quillet: screen capture is off: %s\n",
                     capture.error().description.c_str());
    }
    result->http = std::make_unique<QtHttpClient>();
    result->analytics = std::make_unique<BuildAnalytics>(
        std::string(AppEnvironment::analyticsHost()), *result->http);

    // Window watches and process exits are noticed on threads of their own; their
    // callbacks run on the event loop.
    const PostToMainThread post = [](std::function<void()> call) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call),
                                  Qt::QueuedConnection);
    };
    result->accessibility = std::make_unique<X11Accessibility>(*connection, displayName, post);
    result->workspace = std::make_unique<X11Workspace>(*connection, post);
    result->permissions = std::make_unique<X11Permissions>(*connection, result->isWaylandSession);
    if (auto motion = X11MotionPreference::create(displayName)) {
        result->motionPreference = std::move(*motion);
    } else {
        std::fprintf(stderr, "quillet: the desktop's reduce-motion setting cannot be read: %s\n",
                     motion.error().description.c_str());
    }
    if (auto hotKeys = X11HotKeys::create(displayName, post)) {
        result->hotKeys = std::move(*hotKeys);
    } else {
        std::fprintf(stderr, "quillet: global hot keys are off: %s\n",
                     hotKeys.error().description.c_str());
    }
    result->keyMonitor = std::make_unique<X11KeyMonitor>(displayName, post);

    result->missingServices = missingServicesOf(*result);
    if (!result->missingServices.empty()) {
        std::string names;
        for (const auto& name : result->missingServices) {
            names += (names.empty() ? "" : ", ") + name;
        }
        std::fprintf(stderr, "quillet: the X11 backend does not provide these services yet: %s\n",
                     names.c_str());
    }
    return result;
}

} // namespace quillet
