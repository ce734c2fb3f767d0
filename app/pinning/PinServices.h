// What pinning and the status menu's window list need from the platform, gathered once the
// platform is known to have it: the services every mini window works with, the window
// catalog and the frontmost-window locator. A platform that lacks one of the services a mini
// window needs cannot pin at all; why is the availability report's to say (at start, and in
// whyWindowsCannotBePinned()). Main thread only.
#pragma once

#include "app/capture/CaptureSession.h"
#include "app/catalog/FrontmostWindowLocator.h"
#include "app/catalog/SerialWorker.h"
#include "app/catalog/WindowCatalog.h"
#include "app/miniwindow/MiniWindowServices.h"
#include "core/localization/LocalizedMessage.h"

#include <optional>
#include <vector>

namespace quillet {

struct Platform;
class Screens;

class PinServices {
public:
    // Lookups run on `lookups`, which outlives everything made here. `ownWindows` names this
    // program's mini windows at the time of asking; a region capture leaves them out.
    PinServices(Platform& platform, Screens& screens, SerialWorker& lookups,
                CaptureSession::OwnWindows ownWindows);
    PinServices(const PinServices&) = delete;
    PinServices& operator=(const PinServices&) = delete;

    // Nothing when the platform lacks one of them.
    std::optional<MiniWindowServices> miniWindowServices();
    // Nothing, likewise, when the platform cannot pin.
    WindowCatalog* catalog();
    FrontmostWindowLocator* frontmostLocator();

    bool screenCaptureGranted() const;
    // What the availability report says stands in the way of capturing and listing windows,
    // in the user's words; empty when it names nothing.
    std::vector<LocalizedMessage> whyWindowsCannotBePinned() const;
    Platform& platform() const { return desktop; }

private:
    bool canPin();

    Platform& desktop;
    Screens& screens;
    SerialWorker& lookups;
    CaptureSession::OwnWindows ownWindows;
    std::optional<WindowCatalog> windowCatalog;
    std::optional<FrontmostWindowLocator> locator;
};

} // namespace quillet
