// The keyboard of the X server as it is now, read through XKB: the keycode of each virtual
// key code of the stored format, and which X modifier bits mean Alt, Super, NumLock and
// ScrollLock (from the server's modifier map, never assumed). Read it again after every
// keyboard change; it is a snapshot.
//
// A virtual key is the key that produces its US keysym without Shift in any layout (group)
// of the keymap, the first layout first, so Super+Alt+P follows the P of a Dvorak layout and
// stays on the Latin P of a us+ru keyboard whichever group is active. A keymap where no
// layout produces the keysym (a Russian layout alone) falls back to the key's position on a
// US keyboard.
#pragma once

#include "core/common/Result.h"
#include "core/shortcuts/KeyModifiers.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace quillet {

class X11KeyboardMap {
public:
    // Turns XKB on for the connection and returns the code of its first event. unavailable
    // when the server has no usable XKB.
    static Result<std::uint8_t> setUpXkb(xcb_connection_t* connection);
    // The core keyboard's map; XKB must be set up on the connection.
    static Result<X11KeyboardMap> read(xcb_connection_t* connection);

    std::optional<xcb_keycode_t> keycodeFor(KeyCode key) const;
    std::optional<KeyCode> keyFor(xcb_keycode_t keycode) const;
    // A key in the modifier map (Shift, Control, Alt, Super, the locks, AltGr, ...).
    bool isModifierKey(xcb_keycode_t keycode) const { return modifierKeys.contains(keycode); }

    // The X modifier mask for `modifiers` (shift, control, option, command; function has no
    // X modifier and is ignored here), or nothing when no key of the keyboard is Alt or
    // Super and the modifiers need it.
    std::optional<std::uint16_t> xModifiersFor(ModifierFlags modifiers) const;
    // Shift, control, option and command as they are held in an X modifier state.
    ModifierFlags modifiersFromX(std::uint16_t state) const;
    // Every combination of CapsLock, NumLock and ScrollLock, none first; a lock that no key
    // turns on adds none.
    std::vector<std::uint16_t> lockCombinations() const;

private:
    std::map<KeyCode, xcb_keycode_t> keycodes;
    std::map<xcb_keycode_t, KeyCode> keys;
    std::set<xcb_keycode_t> modifierKeys;
    std::uint16_t altMask = 0;
    std::uint16_t superMask = 0;
    std::uint16_t numLockMask = 0;
    std::uint16_t scrollLockMask = 0;
};

} // namespace quillet
