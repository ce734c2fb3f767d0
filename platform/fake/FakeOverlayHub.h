// The fake desktop's side of the program's floating overlays: where each window takes input
// and what of it shows, and which window holds the pointer and keyboard grab. Tests read it to
// see what the application asked for; failures are injected with FakeDesktop::failCalls
// (FakeCall::overlayWindowsGrabInput stands for another program holding the pointer).
#pragma once

#include "core/geometry/Rect.h"
#include "platform/Identifiers.h"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace quillet {

class FakeOverlayHub {
public:
    // The input area last set for the window; nothing when none was set (all of it takes
    // input).
    std::optional<std::vector<Rect>> inputArea(WindowId window) const;
    // The visible area last set; nothing when the whole window shows.
    std::optional<std::vector<Rect>> visibleArea(WindowId window) const;
    // The window holding the pointer and keyboard, if one of ours does.
    std::optional<WindowId> inputGrab() const;

    // Used by the fake OverlayWindows service.
    void setInputArea(WindowId window, std::vector<Rect> areas);
    void setVisibleArea(WindowId window, std::optional<std::vector<Rect>> areas);
    void setInputGrab(std::optional<WindowId> window);

private:
    mutable std::mutex mutex;
    std::map<WindowId, std::vector<Rect>> inputAreas;
    std::map<WindowId, std::vector<Rect>> visibleAreas;
    std::optional<WindowId> grab;
};

} // namespace quillet
