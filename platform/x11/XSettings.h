// The settings a desktop publishes over XSETTINGS: the owner of the _XSETTINGS_S<screen>
// selection keeps them in its _XSETTINGS_SETTINGS property as one binary block (byte order,
// serial, then name/value records of integers, strings and colours). This reads that block;
// finding the owner and watching it is X11MotionPreference's work.
#pragma once

#include "core/common/Result.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <variant>

namespace quillet {

struct XSettingsColor {
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;
    std::uint16_t alpha = 0xffff;

    friend bool operator==(const XSettingsColor&, const XSettingsColor&) = default;
};

using XSettingsValue = std::variant<std::int32_t, std::string, XSettingsColor>;

// Name to value. Fails with invalidData when the block is cut short, names an unknown byte
// order or value type, or holds more records than it has room for.
Result<std::map<std::string, XSettingsValue>> parseXSettings(std::span<const std::uint8_t> data);

} // namespace quillet
