// The services a mini window works with, handed to each controller by the application
// controller. All of them outlive every mini window.
#pragma once

#include "app/capture/CaptureSession.h"
#include "app/catalog/SerialWorker.h"
#include "platform/Accessibility.h"
#include "platform/CaptureService.h"
#include "platform/EventPoster.h"
#include "platform/FloatingPanels.h"
#include "platform/MotionPreference.h"
#include "platform/Screens.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <functional>

namespace quillet {

struct MiniWindowServices {
    WindowServer& windowServer;
    Screens& screens;
    CaptureService& capture;
    Accessibility& accessibility;
    Workspace& workspace;
    // Without it the panels are plain always-on-top tool windows.
    FloatingPanels* floatingPanels = nullptr;
    // The shared worker for source-window lookups.
    SerialWorker& lookups;
    // This program's panels now; they are left out of the capture of a display region.
    CaptureSession::OwnWindows ownWindows = {};
    // Without it a scroll over the preview goes nowhere.
    EventPoster* eventPoster = nullptr;
    // Without it the preview fades in.
    MotionPreference* motionPreference = nullptr;
    // Whether a fade can be seen; without it the preview appears at once.
    std::function<bool()> compositorRunning = {};
};

} // namespace quillet
