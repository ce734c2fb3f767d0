/*
 * Parses an XSETTINGS block into a map from setting name to value. The first byte picks the byte
 * order, and a Reader then applies that order to every number as it walks the block front to back
 * with a single offset. Each read checks the bytes left before it moves, and reports failure
 * instead of reading past the end. parseXSettings reads the header and rejects counts that cannot
 * fit. It then decodes each record by its type byte, and any short field or unknown type fails the
 * whole block with invalidData.
 */
#include "platform/x11/XSettings.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace quillet {

namespace {

// Settings managers write the byte order either as Xlib's LSBFirst/MSBFirst (0/1) or as the X
// protocol's 'l'/'B'; both are in use.
std::optional<bool> isBigEndian(std::uint8_t order) {
    switch (order) {
    case 0:
    case 'l':
        return false;
    case 1:
    case 'B':
        return true;
    default:
        return std::nullopt;
    }
}

class Reader {
public:
    Reader(std::span<const std::uint8_t> data, bool bigEndian) : data(data), bigEndian(bigEndian) {}

    bool skip(std::size_t count) {
        // The offset never passes data.size(), because every read advances only after this kind of
        // check, so the subtraction cannot wrap.
        if (data.size() - offset < count)
            return false;
        offset += count;
        return true;
    }

    // Reads an unsigned number of `width` bytes at the offset. Big-endian takes the bytes in
    // order, and little-endian takes them from the last one back. The bytes 01 02 read as 0x0102
    // big-endian and as 0x0201 little-endian.
    std::optional<std::uint32_t> card(std::size_t width) {
        if (data.size() - offset < width)
            return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const std::size_t index = bigEndian ? i : width - 1 - i;
            value = (value << 8) | data[offset + index];
        }
        offset += width;
        return value;
    }

    // A string of `length` bytes followed by padding to a multiple of four.
    std::optional<std::string> paddedString(std::size_t length) {
        // For a length of 5, padded is 8, and all 8 bytes must be left. A string whose padding
        // runs past the end of the block is refused.
        const std::size_t padded = (length + 3) / 4 * 4;
        if (length > data.size() - offset || data.size() - offset < padded)
            return std::nullopt;
        std::string text(reinterpret_cast<const char*>(data.data() + offset), length);
        offset += padded;
        return text;
    }

    std::size_t remaining() const { return data.size() - offset; }

private:
    std::span<const std::uint8_t> data;
    bool bigEndian;
    std::size_t offset = 0;
};

enum SettingType : std::uint8_t { integerType = 0, stringType = 1, colorType = 2 };

// The smallest record: type, unused, name length, an empty name, serial, an integer.
constexpr std::size_t minimumRecordSize = 12;

Error invalid(std::string_view what) {
    return {ErrorCode::invalidData,
            "the desktop's XSETTINGS data is malformed (" + std::string(what) + ")"};
}

} // namespace

Result<std::map<std::string, XSettingsValue>> parseXSettings(std::span<const std::uint8_t> data) {
    if (data.empty())
        return std::unexpected(invalid("empty"));
    // Only the first byte of the order field is read here; skip(4) below passes over the whole
    // four-byte field.
    const auto bigEndian = isBigEndian(data[0]);
    if (!bigEndian)
        return std::unexpected(invalid("unknown byte order"));
    Reader reader(data, *bigEndian);
    std::optional<std::uint32_t> count;
    // The header is the byte order and its padding, then the serial (read only for its length),
    // then the record count.
    if (!reader.skip(4) || !reader.card(4) || !(count = reader.card(4)))
        return std::unexpected(invalid("header cut short"));
    // A count the block cannot hold is a corrupt block, not a reason to loop for long.
    if (*count > reader.remaining() / minimumRecordSize)
        return std::unexpected(invalid("more records than room"));

    std::map<std::string, XSettingsValue> settings;
    // A later record with a name already seen replaces the earlier value through insert_or_assign.
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto type = reader.card(1);
        std::optional<std::uint32_t> nameLength;
        // Each record header is a type byte, one unused byte and a two-byte name length.
        if (!type || !reader.skip(1) || !(nameLength = reader.card(2)))
            return std::unexpected(invalid("record header cut short"));
        auto name = reader.paddedString(*nameLength);
        // The four bytes after the name are the record's serial: they are checked for length and
        // dropped.
        if (!name || !reader.card(4))
            return std::unexpected(invalid("record name cut short"));
        switch (*type) {
        case integerType: {
            const auto value = reader.card(4);
            if (!value)
                return std::unexpected(invalid("integer cut short"));
            // The CARD32 is taken as a signed 32-bit value, so 0xFFFFFFFF becomes -1.
            settings.insert_or_assign(std::move(*name), static_cast<std::int32_t>(*value));
            break;
        }
        case stringType: {
            const auto length = reader.card(4);
            std::optional<std::string> value;
            if (!length || !(value = reader.paddedString(*length)))
                return std::unexpected(invalid("string cut short"));
            settings.insert_or_assign(std::move(*name), std::move(*value));
            break;
        }
        case colorType: {
            // Each colour channel is a 16-bit number, read in the order red, green, blue, alpha.
            const auto red = reader.card(2);
            const auto green = reader.card(2);
            const auto blue = reader.card(2);
            const auto alpha = reader.card(2);
            if (!red || !green || !blue || !alpha)
                return std::unexpected(invalid("colour cut short"));
            settings.insert_or_assign(std::move(*name),
                                      XSettingsColor{std::uint16_t(*red), std::uint16_t(*green),
                                                     std::uint16_t(*blue), std::uint16_t(*alpha)});
            break;
        }
        default:
            // A record of an unknown type has no known size, so the parse cannot step past it and
            // the whole block fails.
            return std::unexpected(invalid("unknown value type"));
        }
    }
    return settings;
}

} // namespace quillet
