// Identifiers shared by every platform service. They are plain integers so they can key maps,
// be stored and be compared; aliases of the same widths can be used by the core.
#pragma once

#include <cstdint>

namespace quillet {

// The window server's 32-bit window number; on X11 the client window's XID (never the
// window manager's frame).
using WindowId = std::uint32_t;
// An operating-system process identifier.
using ProcessId = std::int32_t;
// A display (monitor) identifier, stable while the display stays connected.
using DisplayId = std::uint32_t;

} // namespace quillet
