// Counts and dates for the catalog, formatted by QLocale. QLocale has no "medium" date
// style: the medium date here is the locale's long date without the weekday and with
// the abbreviated month name ("Dec 13, 2024", "13. Dez. 2024", "2024年12月13日"),
// followed by the locale's short time.
#pragma once

#include "core/localization/LocaleFormatting.h"

#include <QLocale>
#include <QString>

namespace quillet {

class QtLocaleFormatting final : public LocaleFormatting {
public:
    std::string count(std::int64_t value, std::string_view locale) const override;
    std::string date(MessageTime value, std::string_view locale) const override;

    // The QDateTime format of a medium date with a short time in `locale`.
    static QString mediumDateTimeFormat(const QLocale& locale);
};

// The QLocale for a language identifier such as "zh-Hant" or "de".
QLocale localeFor(std::string_view identifier);

} // namespace quillet
