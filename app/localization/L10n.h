// The application's way to the message catalog. Every text is produced in the language
// stored in the preferences at the moment it is asked for, so a text drawn after a
// language change is already in the new language; the change notification makes open
// windows redraw.
#pragma once

#include "core/localization/LocalizationCatalog.h"
#include "core/localization/LocalizedMessage.h"

#include <QLocale>
#include <QString>

#include <string_view>

namespace quillet::L10n {

// Built once, on first use, from the bundle next to the program.
const LocalizationCatalog& catalog();
const LocaleFormatting& formatting();

// The effective language of the stored choice, with the desktop's preferred languages.
AppLanguage effectiveAppLanguage();
// The locale of that language.
QLocale locale();

// `value` in the current locale with at most `maximumFractionDigits` fraction digits,
// halves rounded to even, no trailing zeros, no grouping.
QString number(double value, int maximumFractionDigits);

QString text(const LocalizedMessage& message);
// A source text known only at run time (a stored token); unchanged when it has no key.
QString text(std::string_view sourceText);

} // namespace quillet::L10n
