// The text of one call-log entry: the call's name, then each argument after a space. Points
// read "(x,y)", sizes "WxH", rectangles "(x,y,w,h)", flags "true"/"false".
#pragma once

#include "core/geometry/Rect.h"

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

namespace quillet {

// An integer written in hexadecimal with a 0x prefix.
struct Hex {
    std::uint64_t value = 0;
};

inline std::ostream& operator<<(std::ostream& out, Hex hex) {
    const auto flags = out.flags();
    out << "0x" << std::hex << hex.value;
    out.flags(flags);
    return out;
}

inline std::ostream& operator<<(std::ostream& out, Point p) {
    return out << '(' << p.x << ',' << p.y << ')';
}

inline std::ostream& operator<<(std::ostream& out, Size s) {
    return out << s.width << 'x' << s.height;
}

inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << '(' << r.x << ',' << r.y << ',' << r.width << ',' << r.height << ')';
}

template <class... Args> std::string callText(std::string_view name, const Args&... args) {
    std::ostringstream out;
    out << std::boolalpha << name;
    ((out << ' ' << args), ...);
    return out.str();
}

} // namespace quillet
