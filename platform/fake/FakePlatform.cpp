// Assembles the fake services into a Platform over one desktop.
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeAnalytics.h"
#include "platform/fake/FakeAvailability.h"
#include "platform/fake/FakeCaptureService.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeEventPoster.h"
#include "platform/fake/FakeFloatingPanels.h"
#include "platform/fake/FakeHotKeys.h"
#include "platform/fake/FakeHttpClient.h"
#include "platform/fake/FakeKeyMonitor.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/FakeMotionPreference.h"
#include "platform/fake/FakeOverlayWindows.h"
#include "platform/fake/FakePermissions.h"
#include "platform/fake/FakeScreens.h"
#include "platform/fake/FakeWindowCoverage.h"
#include "platform/fake/FakeWindowServer.h"
#include "platform/fake/FakeWindowStack.h"
#include "platform/fake/FakeWorkspace.h"

namespace quillet {

// Builds one of each service over this same desktop, passed by reference, so they all read and
// change one shared state. For example, a window raised through the workspace is then what the
// window server and window stack report. Services such as FakeScreens and FakeWorkspace keep that
// reference, so the returned Platform must not outlive this desktop. The Platform owns each
// service through its unique_ptr.
Platform FakeDesktop::makePlatform() {
    Platform platform;
    platform.availability = std::make_unique<FakeAvailability>(*this);
    platform.windowServer = std::make_unique<FakeWindowServer>(*this);
    platform.screens = std::make_unique<FakeScreens>(*this);
    platform.capture = std::make_unique<FakeCaptureService>(*this);
    platform.accessibility = std::make_unique<FakeAccessibility>(*this);
    platform.workspace = std::make_unique<FakeWorkspace>(*this);
    platform.hotKeys = std::make_unique<FakeHotKeys>(*this);
    platform.keyMonitor = std::make_unique<FakeKeyMonitor>(*this);
    platform.eventPoster = std::make_unique<FakeEventPoster>(*this);
    platform.permissions = std::make_unique<FakePermissions>(*this);
    platform.loginItems = std::make_unique<FakeLoginItems>(*this);
    platform.http = std::make_unique<FakeHttpClient>(*this);
    platform.analytics = std::make_unique<FakeAnalytics>(*this);
    platform.floatingPanels = std::make_unique<FakeFloatingPanels>(*this);
    platform.motionPreference = std::make_unique<FakeMotionPreference>(*this);
    platform.windowStack = std::make_unique<FakeWindowStack>(*this);
    platform.overlayWindows = std::make_unique<FakeOverlayWindows>(*this);
    platform.windowCoverage = std::make_unique<FakeWindowCoverage>(*this);
    return platform;
}

} // namespace quillet
