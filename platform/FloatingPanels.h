// What the window manager must know about this program's own floating panels (mini windows,
// previews): they stay above ordinary windows, appear on every desktop, have no taskbar or
// pager entry, and never receive the input focus, so clicking one leaves the user's window
// active. The toolkit cannot say all of this itself. When the service is unavailable the
// panels still show, as ordinary always-on-top tool windows.
//
// Threads: main thread. configurePanel does one X round trip, so the window manager sees the
// traits before the toolkit maps the window.
#pragma once

#include "core/common/Result.h"
#include "platform/Identifiers.h"

namespace quillet {

class FloatingPanels {
public:
    virtual ~FloatingPanels() = default;

    // Call with the panel's native window after it is created and before it is first shown.
    virtual Status configurePanel(WindowId window) = 0;
};

} // namespace quillet
