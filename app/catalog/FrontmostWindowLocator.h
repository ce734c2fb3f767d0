// The frontmost normal window of the frontmost application other than this one, for the
// pin-frontmost shortcut. Synchronous, main thread; every problem answers nothing.
#pragma once

#include "platform/Identifiers.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <optional>

namespace quillet {

class FrontmostWindowLocator {
public:
    // Smaller windows (palettes, tool strips) are not what the user means by "the window".
    static constexpr double minimumWidth = 160;
    static constexpr double minimumHeight = 100;

    FrontmostWindowLocator(Workspace& workspace, WindowServer& windowServer);

    std::optional<WindowId> windowID();

private:
    Workspace& workspace;
    WindowServer& windowServer;
};

} // namespace quillet
