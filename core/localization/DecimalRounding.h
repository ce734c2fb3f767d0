// Rounds a number for display the way the platform's number formatter does: on the
// shortest decimal text that reads back as the same double (so 0.15 is "0.15", not
// 0.1499...), to at most a given number of fraction digits, halves to even, without
// trailing zeros or grouping.
#pragma once

#include <optional>
#include <string>

namespace quillet {

// Digits with "." and a leading "-" ("1.2", "-3", "0"); nothing for infinities and NaN.
// Negative fraction-digit counts count as zero; a result of zero has no sign.
std::optional<std::string> roundedDecimal(double value, int maximumFractionDigits);

} // namespace quillet
