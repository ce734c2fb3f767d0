/*
 * read() compiles the core keyboard's keymap with xkbcommon and finds an X keycode for each entry
 * of virtualKeyTable(), keeping the mapping in both directions. It then reads the core modifier
 * mapping to learn which Mod bits Alt, Super, Num Lock and Scroll Lock sit on. xModifiersFor(),
 * modifiersFromX() and lockCombinations() work from those masks, where a mask left at zero means
 * no key of that kind. setUpXkb() sets the extension up on the connection, which xkbcommon's X11
 * calls in read() need.
 */
#include "platform/x11/keys/X11KeyboardMap.h"

#include "platform/x11/XReply.h"
#include "platform/x11/keys/VirtualKeyTable.h"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <memory>

namespace quillet {

namespace {

struct ContextFree {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapFree {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};

// Every keysym the key has, in any layout and level.
std::vector<xkb_keysym_t> keysymsOf(xkb_keymap* keymap, xkb_keycode_t keycode) {
    std::vector<xkb_keysym_t> result;
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, keycode);
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, keycode, layout);
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            const xkb_keysym_t* syms = nullptr;
            const int count =
                xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, level, &syms);
            result.insert(result.end(), syms, syms + count);
        }
    }
    return result;
}

bool producesWithoutShift(xkb_keymap* keymap, xkb_keycode_t keycode, xkb_layout_index_t layout,
                          xkb_keysym_t keysym) {
    // A key with no more layouts than `layout` gives nothing in that layout.
    if (layout >= xkb_keymap_num_layouts_for_key(keymap, keycode))
        return false;
    const xkb_keysym_t* syms = nullptr;
    // Level 0 is the unshifted level, so a key that gives the keysym only with Shift does not
    // count.
    const int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, 0, &syms);
    return std::find(syms, syms + count, keysym) != syms + count;
}

std::optional<xcb_keycode_t> findKey(xkb_keymap* keymap, const VirtualKey& key) {
    // Core X keycodes fit in a byte and start at 8, so the search is kept to 8–255.
    const xkb_keycode_t first = std::max<xkb_keycode_t>(xkb_keymap_min_keycode(keymap), 8);
    const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap), 255);
    // Layouts are searched in order, and keycodes upward within each, so the first layout that
    // produces the keysym wins, at its lowest keycode.
    for (xkb_layout_index_t layout = 0; layout < xkb_keymap_num_layouts(keymap); ++layout)
        for (xkb_keycode_t keycode = first; keycode <= last; ++keycode)
            if (producesWithoutShift(keymap, keycode, layout, key.keysym))
                return static_cast<xcb_keycode_t>(keycode);
    // The fallback looks the key up by the table's position name and rejects it when it is outside
    // the byte range or has no layout.
    const xkb_keycode_t atPosition = xkb_keymap_key_by_name(keymap, key.position);
    if (atPosition == XKB_KEYCODE_INVALID || atPosition < first || atPosition > last ||
        xkb_keymap_num_layouts_for_key(keymap, atPosition) == 0)
        return std::nullopt;
    return static_cast<xcb_keycode_t>(atPosition);
}

} // namespace

Result<std::uint8_t> X11KeyboardMap::setUpXkb(xcb_connection_t* connection) {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint8_t firstEvent = 0;
    std::uint8_t firstError = 0;
    if (!xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &major, &minor, &firstEvent, &firstError))
        return fail(ErrorCode::unavailable, "the X server has no usable keyboard extension (XKB)");
    // Returns the first event code the extension got on this connection; the version numbers and
    // the error base are dropped.
    return firstEvent;
}

Result<X11KeyboardMap> X11KeyboardMap::read(xcb_connection_t* connection) {
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0)
        return fail(ErrorCode::unavailable, "the X server reports no keyboard");
    std::unique_ptr<xkb_context, ContextFree> context(
        xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES |
                                                       XKB_CONTEXT_NO_ENVIRONMENT_NAMES)));
    if (!context)
        return fail(ErrorCode::internal, "no keyboard context");
    std::unique_ptr<xkb_keymap, KeymapFree> keymap(xkb_x11_keymap_new_from_device(
        context.get(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return fail(ErrorCode::unavailable, "the keyboard map cannot be read");

    X11KeyboardMap map;
    for (const VirtualKey& key : virtualKeyTable()) {
        if (auto keycode = findKey(keymap.get(), key)) {
            // emplace keeps the first entry, so when two virtual keys find the same keycode, keys
            // reports the one earlier in table order.
            map.keycodes.emplace(key.keyCode, *keycode);
            map.keys.emplace(*keycode, key.keyCode);
        }
    }

    XReply<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!modifiers)
        return fail(ErrorCode::unavailable, "the modifier map cannot be read");
    // The reply holds 8 rows of keycodes_per_modifier keycodes: Shift, Lock and Control, then Mod1
    // to Mod5.
    const int perModifier = modifiers->keycodes_per_modifier;
    const xcb_keycode_t* modifierKeycodes = xcb_get_modifier_mapping_keycodes(modifiers.get());
    for (int index = 0; index < 8; ++index) {
        // The row index gives the mask bit: a key in row 3 (Mod1) gives 1 << 3 = 0x08.
        const auto bit = static_cast<std::uint16_t>(1u << index);
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t keycode = modifierKeycodes[index * perModifier + i];
            // Unused slots in a row are zero.
            if (keycode == 0)
                continue;
            map.modifierKeys.insert(keycode);
            // Shift, Lock and Control have fixed bits; Alt, Super and the other locks are
            // whichever of Mod1-Mod5 their keys are in.
            if (index < 3)
                continue;
            for (const xkb_keysym_t sym : keysymsOf(keymap.get(), keycode)) {
                std::uint16_t* mask = nullptr;
                if (sym == XKB_KEY_Alt_L || sym == XKB_KEY_Alt_R)
                    mask = &map.altMask;
                else if (sym == XKB_KEY_Super_L || sym == XKB_KEY_Super_R)
                    mask = &map.superMask;
                else if (sym == XKB_KEY_Num_Lock)
                    mask = &map.numLockMask;
                else if (sym == XKB_KEY_Scroll_Lock)
                    mask = &map.scrollLockMask;
                // The first row found for each kind keeps its bit; later rows do not replace it.
                if (mask != nullptr && *mask == 0)
                    *mask = bit;
            }
        }
    }
    return map;
}

std::optional<xcb_keycode_t> X11KeyboardMap::keycodeFor(KeyCode key) const {
    const auto found = keycodes.find(key);
    if (found == keycodes.end())
        return std::nullopt;
    return found->second;
}

std::optional<KeyCode> X11KeyboardMap::keyFor(xcb_keycode_t keycode) const {
    const auto found = keys.find(keycode);
    if (found == keys.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::uint16_t> X11KeyboardMap::xModifiersFor(ModifierFlags modifiers) const {
    std::uint16_t mask = 0;
    if (modifiers & modifier::shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & modifier::control)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & modifier::option) {
        // Null when no key gives Alt, since the combination then cannot be expressed.
        if (altMask == 0)
            return std::nullopt;
        mask |= altMask;
    }
    if (modifiers & modifier::command) {
        if (superMask == 0)
            return std::nullopt;
        mask |= superMask;
    }
    return mask;
}

ModifierFlags X11KeyboardMap::modifiersFromX(std::uint16_t state) const {
    ModifierFlags flags = 0;
    if (state & XCB_MOD_MASK_SHIFT)
        flags |= modifier::shift;
    if (state & XCB_MOD_MASK_CONTROL)
        flags |= modifier::control;
    // Lock bits in `state` are never reported as flags.
    if (altMask != 0 && (state & altMask))
        flags |= modifier::option;
    if (superMask != 0 && (state & superMask))
        flags |= modifier::command;
    return flags;
}

std::vector<std::uint16_t> X11KeyboardMap::lockCombinations() const {
    // Starts from no locks; each lock with a bit doubles the list at most, so there are at most 8
    // masks.
    std::vector<std::uint16_t> combinations = {0};
    for (const std::uint16_t lock :
         {std::uint16_t{XCB_MOD_MASK_LOCK}, numLockMask, scrollLockMask}) {
        if (lock == 0)
            continue;
        const std::size_t count = combinations.size();
        // The test skips masks that already hold the bit, so two locks sharing one Mod bit add no
        // duplicates. Example: Lock 0x02 and Num Lock 0x10, with no Scroll Lock, give {0, 0x02,
        // 0x10, 0x12}.
        for (std::size_t i = 0; i < count; ++i)
            if ((combinations[i] & lock) == 0)
                combinations.push_back(static_cast<std::uint16_t>(combinations[i] | lock));
    }
    return combinations;
}

} // namespace quillet
