/*
 * Block builds _XSETTINGS_SETTINGS bytes in either byte order. The tests check that parseXSettings
 * reads integer, string and colour records under four spellings of the order byte and accepts an
 * empty list. They also check that every truncated or inconsistent block fails with invalidData.
 */
#include "platform/x11/XSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quillet {
namespace {

// Writes an _XSETTINGS_SETTINGS block the way a settings manager does.
class Block {
public:
    // order is only the first byte written, while big decides how card lays out multi-byte values.
    // Keeping them separate lets a test pair any spelling of the order byte with its real layout.
    Block(std::uint8_t order, bool bigEndian) : order(order), big(bigEndian) {}

    // Type 0 records hold the integer as a 4-byte card, its two's-complement bits carried through
    // the cast.
    Block& integer(const std::string& name, std::int32_t value) {
        header(0, name);
        card(records, static_cast<std::uint32_t>(value), 4);
        return *this;
    }
    // Type 1 records hold a 4-byte length, then the bytes padded to 4. An empty string adds no
    // bytes after its length.
    Block& text(const std::string& name, const std::string& value) {
        header(1, name);
        card(records, static_cast<std::uint32_t>(value.size()), 4);
        padded(value);
        return *this;
    }
    // Type 2 records hold four 2-byte fields, which are already 4-aligned, so no padding follows.
    Block& colour(const std::string& name, XSettingsColor c) {
        header(2, name);
        for (std::uint16_t v : {c.red, c.green, c.blue, c.alpha})
            card(records, v, 2);
        return *this;
    }

    // The 12-byte header is the order byte, three zero bytes, serial 7 and the record count.
    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out = {order, 0, 0, 0};
        card(out, 7, 4); // serial
        card(out, count, 4);
        out.insert(out.end(), records.begin(), records.end());
        return out;
    }

private:
    // Writes the low width bytes of value, most significant first when big is set.
    void card(std::vector<std::uint8_t>& out, std::uint32_t value, int width) const {
        for (int i = 0; i < width; ++i) {
            const int shift = big ? 8 * (width - 1 - i) : 8 * i;
            out.push_back(std::uint8_t(value >> shift));
        }
    }
    // Padding counts from the start of records. That is correct only because every earlier write
    // leaves the records a multiple of 4 bytes long.
    void padded(const std::string& s) {
        records.insert(records.end(), s.begin(), s.end());
        while (records.size() % 4 != 0)
            records.push_back(0);
    }
    // Every record starts with its type, a zero byte, a 2-byte name length, the padded name and a
    // 4-byte serial. count rises here, so bytes() reports one per record.
    void header(std::uint8_t type, const std::string& name) {
        ++count;
        records.push_back(type);
        records.push_back(0);
        card(records, static_cast<std::uint32_t>(name.size()), 2);
        padded(name);
        card(records, 3, 4); // last-change serial
    }

    std::uint8_t order;
    bool big;
    std::uint32_t count = 0;
    std::vector<std::uint8_t> records;
};

TEST(XSettingsTest, ReadsEveryValueTypeInEitherByteOrder) {
    const struct {
        const char* name;
        std::uint8_t order;
        bool big;
    } orders[] = {
        {"Xlib LSBFirst", 0, false},
        {"Xlib MSBFirst", 1, true},
        {"protocol 'l'", 'l', false},
        {"protocol 'B'", 'B', true},
    };
    for (const auto& o : orders) {
        Block block(o.order, o.big);
        block.integer("Gtk/EnableAnimations", 0)
            .text("Net/ThemeName", "Adwaita") // 7 bytes: padded to 8
            .integer("Xft/DPI", -98304)
            .colour("Gtk/Accent", {0x1111, 0x2222, 0x3333, 0xffff})
            .text("Net/IconThemeName", "");
        const auto settings = parseXSettings(block.bytes());
        ASSERT_TRUE(settings) << o.name << ": " << settings.error().description;
        EXPECT_EQ(settings->size(), 5u) << o.name;
        EXPECT_EQ(settings->at("Gtk/EnableAnimations"), XSettingsValue(std::int32_t(0))) << o.name;
        EXPECT_EQ(settings->at("Net/ThemeName"), XSettingsValue(std::string("Adwaita"))) << o.name;
        EXPECT_EQ(settings->at("Xft/DPI"), XSettingsValue(std::int32_t(-98304))) << o.name;
        EXPECT_EQ(settings->at("Gtk/Accent"),
                  XSettingsValue(XSettingsColor{0x1111, 0x2222, 0x3333, 0xffff}))
            << o.name;
        EXPECT_EQ(settings->at("Net/IconThemeName"), XSettingsValue(std::string())) << o.name;
    }
}

TEST(XSettingsTest, AnEmptyListIsNoSettings) {
    const auto settings = parseXSettings(Block(0, false).bytes());
    ASSERT_TRUE(settings) << settings.error().description;
    EXPECT_TRUE(settings->empty());
}

TEST(XSettingsTest, MalformedBlocksAreInvalidData) {
    Block good(0, false);
    good.integer("Gtk/EnableAnimations", 1).text("Net/ThemeName", "Adwaita");
    const std::vector<std::uint8_t> whole = good.bytes();
    // The 12-byte header is followed by the first record at bytes 12 to 43: 4 + 20 + 4 + 4 = 32.
    // The second record fills bytes 44 to 79: 4 + 16 + 4 + 4 + 8 = 36. The cut points below fall
    // inside these fields.
    ASSERT_EQ(whole.size(), 80u);

    auto cut = [&](std::size_t size) {
        return std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(size));
    };
    auto withByte = [&](std::size_t index, std::uint8_t value) {
        auto copy = whole;
        copy[index] = value;
        return copy;
    };
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"nothing", {}},
        {"unknown byte order", withByte(0, 2)},
        {"header cut short", cut(10)},
        {"too short for the records it counts", cut(30)},
        {"first record's integer cut short", cut(42)},
        {"second record's name cut short", cut(63)},
        {"second record's string cut in its padding", cut(79)},
        // Count byte 8 (little-endian): more records than the data holds.
        {"more records than written", withByte(8, 3)},
        {"a count no block could hold", withByte(11, 0xff)},
        // The first record's type.
        {"unknown value type", withByte(12, 7)},
    };
    // Cut 42 falls in the first integer, at bytes 40 to 43. Cut 63 falls in the second name, at
    // bytes 48 to 63. Cut 79 drops the last padding byte of "Adwaita". Byte 11 is the count's top
    // byte.
    for (const auto& c : cases) {
        const auto settings = parseXSettings(c.bytes);
        ASSERT_FALSE(settings) << c.name;
        EXPECT_EQ(settings.error().code, ErrorCode::invalidData) << c.name;
    }
}

} // namespace
} // namespace quillet
