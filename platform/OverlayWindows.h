// What the toolkit cannot do for this program's windows that float over everything (the pin
// button, the region selection overlay, the cursor ring): say where a window takes pointer
// input and where it shows at all, take the pointer and the keyboard for one of them, and
// read what the screen shows, for an overlay that cannot be see-through.
//
// The windows themselves are the toolkit's override-redirect windows: the window manager
// never sees them, so they are never focused, decorated or moved. Areas are rectangles in
// device pixels from the window's top-left corner. A window that is gone answers notFound,
// which callers treat as normal.
//
// Without a compositing manager a translucent window is drawn opaque: the callers then shape
// the window to what they draw (setVisibleArea) and paint a snapshot behind an overlay.
//
// Threads: main thread.
#pragma once

#include "core/common/Result.h"
#include "core/geometry/Rect.h"
#include "platform/Identifiers.h"
#include "platform/PixelImage.h"

#include <optional>
#include <vector>

namespace quillet {

class OverlayWindows {
public:
    virtual ~OverlayWindows() = default;

    // The window takes pointer input only inside `areas`; elsewhere clicks, motion and the
    // wheel reach whatever is below it. No areas: it takes no input at all.
    virtual Status setInputArea(WindowId window, const std::vector<Rect>& areas) = 0;
    // Only `areas` of the window show; nothing: all of it.
    virtual Status setVisibleArea(WindowId window,
                                  const std::optional<std::vector<Rect>>& areas) = 0;

    // Sends every pointer and key event to `window` (shown) until releaseInput. Fails with
    // unavailable, saying which, when another program holds the pointer or the keyboard; on
    // failure nothing stays taken.
    virtual Status grabInput(WindowId window) = 0;
    // Gives the pointer and the keyboard back; nothing happens when they are not taken.
    virtual void releaseInput() = 0;

    // The pixels the screen shows in `rect` (window-server space, whole pixels) now; notFound
    // when part of it is off the screen.
    virtual Result<PixelImage> screenSnapshot(const Rect& rect) = 0;
};

} // namespace quillet
