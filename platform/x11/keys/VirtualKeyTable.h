// The one table from the stored format's virtual key codes (positions on a US keyboard) to
// X: the keysym the key produces on a US layout, and the XKB name of its position, which is
// where the key is looked for when no layout of the keyboard produces that keysym.
#pragma once

#include "core/shortcuts/KeyModifiers.h"

#include <cstdint>
#include <span>

namespace quillet {

struct VirtualKey {
    KeyCode keyCode;
    std::uint32_t keysym;
    const char* position;
};

std::span<const VirtualKey> virtualKeyTable();

} // namespace quillet
