// The C library's text for an errno value, as a std::string so that it joins messages with +.
#pragma once

#include <cstring>
#include <string>

namespace quillet {

inline std::string errnoText(int error) {
    return std::strerror(error);
}

} // namespace quillet
