/*
 * Reaches the message catalog and the locale formatting through process-wide objects, each built
 * on its first call. The effective language is worked out again on every `text`, `locale` or
 * `number` call, from the stored choice and the environment's preferred languages. Numbers are
 * rounded as decimal text by `roundedDecimal`, and the locale supplies only the symbols.
 */
#include "app/localization/L10n.h"

#include "app/localization/QtLocaleFormatting.h"
#include "app/localization/SystemPreferredLanguages.h"
#include "core/localization/DecimalRounding.h"
#include "core/preferences/LanguagePreference.h"

namespace quillet::L10n {

const LocalizationCatalog& catalog() {
    static const LocalizationCatalog shared = LocalizationCatalog::withDefaultBundle();
    return shared;
}

const LocaleFormatting& formatting() {
    static const QtLocaleFormatting shared;
    return shared;
}

AppLanguage effectiveAppLanguage() {
    return effectiveLanguage(storedAppLanguage(), systemPreferredLanguages());
}

QLocale locale() {
    return localeFor(rawValue(effectiveAppLanguage()));
}

QString number(double value, int maximumFractionDigits) {
    const QLocale current = locale();
    const auto rounded = roundedDecimal(value, maximumFractionDigits);
    // When `roundedDecimal` gives no result, the locale's own conversion is used instead, and the
    // fraction-digit limit does not apply.
    if (!rounded)
        return current.toString(value);
    // The rounding is done on decimal digits; the locale only supplies its symbols.
    const QString zero = current.zeroDigit();
    QString result;
    // A digit is shifted from the locale's zero digit when that zero is a single UTF-16 unit, so
    // '3' becomes the zero digit plus 3. A wider zero digit leaves the ASCII digit as it is.
    for (char c : *rounded) {
        if (c == '.')
            result += current.decimalPoint();
        else if (c == '-')
            result += current.negativeSign();
        else if (zero.size() == 1)
            result += QChar(zero[0].unicode() + (c - '0'));
        else
            result += QLatin1Char(c);
    }
    return result;
}

QString text(const LocalizedMessage& message) {
    return QString::fromStdString(
        catalog().text(message, storedAppLanguage(), systemPreferredLanguages(), formatting()));
}

QString text(std::string_view sourceText) {
    return QString::fromStdString(
        catalog().text(sourceText, storedAppLanguage(), systemPreferredLanguages(), formatting()));
}

} // namespace quillet::L10n
