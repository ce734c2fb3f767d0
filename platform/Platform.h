// Every operating-system service Quillet uses, built once at start by one factory (the X11
// backend for the program, the fake desktop for tests) and handed to the application, which
// talks to the system through nothing else. The services live as long as this object.
#pragma once

#include "platform/Accessibility.h"
#include "platform/Analytics.h"
#include "platform/Availability.h"
#include "platform/CaptureService.h"
#include "platform/EventPoster.h"
#include "platform/FloatingPanels.h"
#include "platform/HotKeys.h"
#include "platform/HttpClient.h"
#include "platform/KeyMonitor.h"
#include "platform/LoginItems.h"
#include "platform/MotionPreference.h"
#include "platform/OverlayWindows.h"
#include "platform/Permissions.h"
#include "platform/PinsStateStore.h"
#include "platform/Screens.h"
#include "platform/WindowCoverage.h"
#include "platform/WindowServer.h"
#include "platform/WindowStack.h"
#include "platform/Workspace.h"

#include <memory>

namespace quillet {

struct Platform {
    // What works and why the rest does not. First, so it goes last: the other services may
    // read it as long as they exist.
    std::unique_ptr<Availability> availability;
    std::unique_ptr<WindowServer> windowServer;
    std::unique_ptr<Screens> screens;
    std::unique_ptr<CaptureService> capture;
    std::unique_ptr<Accessibility> accessibility;
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<HotKeys> hotKeys;
    std::unique_ptr<KeyMonitor> keyMonitor;
    std::unique_ptr<EventPoster> eventPoster;
    std::unique_ptr<Permissions> permissions;
    std::unique_ptr<LoginItems> loginItems;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<Analytics> analytics;
    std::unique_ptr<FloatingPanels> floatingPanels;
    std::unique_ptr<MotionPreference> motionPreference;
    std::unique_ptr<WindowStack> windowStack;
    std::unique_ptr<OverlayWindows> overlayWindows;
    // Null when it could not start: windows then count as never covered.
    std::unique_ptr<WindowCoverage> windowCoverage;
    // Where the open pins are remembered between sessions; without it nothing is.
    std::unique_ptr<PinsStateStore> pinsState;
};

} // namespace quillet
