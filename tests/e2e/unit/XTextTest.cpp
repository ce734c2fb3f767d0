/*
 * The checks cover the text helpers for X property bytes. They widen Latin-1 to UTF-8, replace
 * invalid UTF-8, split WM_CLASS into instance and class, and drop trailing NULs.
 */
#include "platform/x11/XText.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using namespace std::string_literals;

TEST(XTextTest, Latin1BecomesUtf8) {
    EXPECT_EQ(utf8FromLatin1("Caf\xe9 \xff"), "Café ÿ");
    EXPECT_EQ(utf8FromLatin1("plain"), "plain");
}

// Each byte that cannot begin or continue a valid sequence becomes its own U+FFFD (EF BF BD). That
// is why the cut, overlong, surrogate and out-of-range inputs give 2, 2, 3 and 4 replacements.
TEST(XTextTest, InvalidUtf8IsReplacedAndValidTextKept) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"ok 窗口 🙂", "ok 窗口 🙂"},
        {"a\xff"
         "b",
         "a\xef\xbf\xbd"
         "b"},
        // A sequence cut short at the end of the text.
        {"x\xe7\xaa", "x\xef\xbf\xbd\xef\xbf\xbd"},
        // Overlong "/" and an encoded surrogate are not valid UTF-8.
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        // Beyond U+10FFFF.
        {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(validUtf8(c.input), c.expected) << c.input;
    }
}

TEST(XTextTest, WmClassSplitsIntoInstanceAndClass) {
    struct Case {
        std::string bytes;
        std::optional<std::string> instance;
        std::optional<std::string> windowClass;
    };
    // The first NUL-terminated part is the instance and the second the class. An empty part is
    // treated as absent, and a missing final NUL is accepted.
    const Case cases[] = {
        {"xterm\0XTerm\0"s, "xterm", "XTerm"},
        {"xterm\0XTerm"s, "xterm", "XTerm"},
        {"\0OnlyClass\0"s, std::nullopt, "OnlyClass"},
        {"only-instance\0\0"s, "only-instance", std::nullopt},
        {"no-terminator"s, "no-terminator", std::nullopt},
        {""s, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        auto [instance, windowClass] = splitWmClass(c.bytes);
        EXPECT_EQ(instance, c.instance);
        EXPECT_EQ(windowClass, c.windowClass);
    }
}

// Only NULs at the end are removed. A NUL inside the text is kept.
TEST(XTextTest, TrailingNulsAreDropped) {
    EXPECT_EQ(withoutTrailingNuls("title\0\0"s), "title");
    EXPECT_EQ(withoutTrailingNuls("a\0b"s), "a\0b"s);
}

} // namespace
} // namespace quillet
