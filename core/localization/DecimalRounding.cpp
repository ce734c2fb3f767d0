/*
 * Formats a finite double as plain decimal text, rounded half to even at a given number of
 * fraction digits. It takes the shortest fixed-notation text from std::to_chars and splits it at
 * the point. It then rounds on those decimal digits rather than on the binary value, strips
 * trailing zeros, and adds a sign unless the result is zero.
 */
#include "core/localization/DecimalRounding.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace quillet {

std::optional<std::string> roundedDecimal(double value, int maximumFractionDigits) {
    if (!std::isfinite(value))
        return std::nullopt;
    const std::size_t keep =
        maximumFractionDigits > 0 ? static_cast<std::size_t>(maximumFractionDigits) : 0;

    // Shortest round-trip text in plain notation; a double needs at most 309 integer
    // digits and 17 significant ones.
    std::array<char, 400> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                       std::fabs(value), std::chars_format::fixed);
    const std::string_view text(buffer.data(),
                                static_cast<std::size_t>(written.ptr - buffer.data()));
    const auto point = text.find('.');
    std::string integer(text.substr(0, point));
    std::string fraction(point == std::string_view::npos ? std::string_view{}
                                                         : text.substr(point + 1));

    // Rounding works on the decimal text. For example, 0.125 with two digits has next '5', nothing
    // beyond it and an even last digit '2', so it stays "0.12". The shortest text of 0.135 is
    // "0.135", whose last kept digit '3' is odd, so it becomes "0.14".
    if (fraction.size() > keep) {
        const char next = fraction[keep];
        // True when any nonzero digit follows the deciding digit, so a '5' there means more than
        // half.
        const bool beyondHalf = fraction.find_first_not_of('0', keep + 1) != std::string::npos;
        fraction.resize(keep);
        // With zero digits kept, parity comes from the last integer digit, so 2.5 gives "2" and
        // 3.5 gives "4". Fixed output always has at least one integer digit.
        const char last = keep > 0 ? fraction.back() : integer.back();
        const bool lastIsOdd = (last - '0') % 2 == 1;
        if (next > '5' || (next == '5' && (beyondHalf || lastIsOdd))) {
            // Carry through the fraction, then the integer digits.
            std::string digits = integer + fraction;
            // Carry example: 9.96 kept to one digit gives digits "99". Both nines turn to zero and
            // a '1' is inserted, giving "100", which splits into "10" and "0" and then trims to
            // "10".
            std::size_t i = digits.size();
            while (i > 0 && digits[i - 1] == '9')
                digits[--i] = '0';
            if (i == 0)
                digits.insert(digits.begin(), '1');
            else
                ++digits[i - 1];
            // The last `keep` digits stay the fraction, so a carry that inserts a digit lengthens
            // only the integer part.
            integer = digits.substr(0, digits.size() - keep);
            fraction = digits.substr(digits.size() - keep);
        }
    }
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();

    // A value that rounds to nothing, such as -0.004 at two digits, ends as "0" with no fraction
    // and gets no minus sign.
    const bool isZero = integer.find_first_not_of('0') == std::string::npos && fraction.empty();
    std::string result = (value < 0 && !isZero) ? "-" : "";
    result += integer;
    if (!fraction.empty())
        result += "." + fraction;
    return result;
}

} // namespace quillet
