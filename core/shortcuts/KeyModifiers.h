// Key codes and modifier bits as the stored shortcut format has them (virtual key codes of
// the original keyboard layout, modifier flags as bits). The X11 backend maps them to keysyms
// and X modifiers (command = Super, option = Alt).
#pragma once

#include <cstdint>

namespace quillet {

using KeyCode = std::uint16_t;
using ModifierFlags = std::uint32_t;

namespace modifier {
inline constexpr ModifierFlags shift = 0x20000;
inline constexpr ModifierFlags control = 0x40000;
inline constexpr ModifierFlags option = 0x80000;
inline constexpr ModifierFlags command = 0x100000;
// Not visible to X11 clients: never reported by the X11 backend.
inline constexpr ModifierFlags function = 0x800000;
inline constexpr ModifierFlags all = shift | control | option | command | function;
} // namespace modifier

namespace keycode {
inline constexpr KeyCode escape = 53;
} // namespace keycode

} // namespace quillet
