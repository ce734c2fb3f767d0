// The non-finite doubles that tables of bad input feed to clamps and checks.
#pragma once

#include <limits>

namespace quillet::test {

inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double inf = std::numeric_limits<double>::infinity();

} // namespace quillet::test
