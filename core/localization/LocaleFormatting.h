// Number and date formatting for a locale, as the platform does it. The catalog uses it
// for count and date arguments; the application supplies the implementation.
#pragma once

#include "core/localization/MessageArgument.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet {

class LocaleFormatting {
public:
    virtual ~LocaleFormatting() = default;

    // A decimal integer without grouping separators ("1234"); empty when the locale
    // cannot format it, and the catalog then writes the plain digits.
    virtual std::string count(std::int64_t value, std::string_view locale) const = 0;
    // A point in time as the locale writes a medium date with a short time.
    virtual std::string date(MessageTime value, std::string_view locale) const = 0;
};

} // namespace quillet
