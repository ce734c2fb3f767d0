/*
 * Every entry in virtualKeyTable must have a unique key code, keysym and position. The key codes
 * used by the default bindings must map to their US letters, and Escape's code must be present.
 */
#include "platform/x11/keys/VirtualKeyTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quillet {
namespace {

TEST(VirtualKeyTableTest, EachKeyCodeKeysymAndPositionAppearsOnce) {
    std::set<KeyCode> keyCodes;
    std::set<std::uint32_t> keysyms;
    std::set<std::string> positions;
    for (const VirtualKey& key : virtualKeyTable()) {
        EXPECT_TRUE(keyCodes.insert(key.keyCode).second) << key.keyCode;
        EXPECT_TRUE(keysyms.insert(key.keysym).second) << key.keyCode;
        EXPECT_TRUE(positions.insert(key.position).second) << key.keyCode;
    }
    // The default bindings' keys and Escape, by their US keysyms.
    const std::pair<KeyCode, char> letters[] = {{35, 'p'}, {3, 'f'},  {11, 'b'}, {46, 'm'},
                                                {13, 'w'}, {17, 't'}, {2, 'd'},  {15, 'r'}};
    // A lowercase Latin letter's X keysym equals its ASCII code, so the char itself serves as the
    // expected keysym.
    for (const auto& [keyCode, letter] : letters) {
        bool found = false;
        for (const VirtualKey& key : virtualKeyTable())
            found = found || (key.keyCode == keyCode && key.keysym == std::uint32_t(letter));
        EXPECT_TRUE(found) << letter;
    }
    EXPECT_TRUE(keyCodes.contains(keycode::escape));
}

} // namespace
} // namespace quillet
