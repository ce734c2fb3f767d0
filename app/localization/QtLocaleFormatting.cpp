#include "app/localization/QtLocaleFormatting.h"

#include <QDateTime>

namespace quillet {

namespace {

bool isSeparator(QChar c) {
    return c == u' ' || c == u',' || c == u'，' || c == u'、' || c == QChar(0x00a0);
}

// Rewrites the letters of a QDateTime format outside its quoted literals: `rewrite`
// gets each run of one repeated letter and returns its replacement.
template <class Rewrite> QString rewritePatternLetters(const QString& format, Rewrite rewrite) {
    QString result;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            const qsizetype end = format.indexOf(u'\'', i + 1);
            const qsizetype stop = end < 0 ? format.size() : end + 1;
            result += format.mid(i, stop - i);
            i = stop;
            continue;
        }
        qsizetype run = i;
        while (run < format.size() && format[run] == c)
            ++run;
        result += c.isLetter() ? rewrite(format.mid(i, run - i)) : format.mid(i, run - i);
        i = run;
    }
    return result;
}

QString dateWithoutWeekday(const QString& longFormat) {
    // A weekday is a run of three or more "d"; it goes together with the separators
    // that joined it to the rest ("dddd, MMMM d, yyyy", "yyyy年M月d日 dddd").
    const QString marker = QStringLiteral("\x01");
    QString format = rewritePatternLetters(longFormat, [&](const QString& run) {
        if (run.startsWith(u'd') && run.size() >= 3)
            return marker;
        if (run == QLatin1String("MMMM"))
            return QStringLiteral("MMM");
        return run;
    });
    const qsizetype at = format.indexOf(marker);
    if (at < 0)
        return format;
    qsizetype from = at;
    qsizetype to = at + 1;
    while (to < format.size() && isSeparator(format[to]))
        ++to;
    if (to == format.size())
        while (from > 0 && isSeparator(format[from - 1]))
            --from;
    format.remove(from, to - from);
    return format;
}

QString shortTime(const QLocale& locale) {
    // Qt does not know the day-period letter "B" that some locales use (zh_TW writes
    // "Bh:mm"); AM/PM is the nearest it can show.
    return rewritePatternLetters(locale.timeFormat(QLocale::ShortFormat), [](const QString& run) {
        return run.startsWith(u'B') ? QStringLiteral("AP") : run;
    });
}

} // namespace

QLocale localeFor(std::string_view identifier) {
    return QLocale(QString::fromUtf8(identifier.data(), static_cast<qsizetype>(identifier.size())));
}

std::string QtLocaleFormatting::count(std::int64_t value, std::string_view locale) const {
    QLocale formatter = localeFor(locale);
    formatter.setNumberOptions(QLocale::OmitGroupSeparator);
    return formatter.toString(static_cast<qlonglong>(value)).toStdString();
}

std::string QtLocaleFormatting::date(MessageTime value, std::string_view locale) const {
    const QLocale formatter = localeFor(locale);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(value.time_since_epoch());
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(milliseconds.count());
    return formatter.toString(local, mediumDateTimeFormat(formatter)).toStdString();
}

QString QtLocaleFormatting::mediumDateTimeFormat(const QLocale& locale) {
    return dateWithoutWeekday(locale.dateFormat(QLocale::LongFormat)) + u' ' + shortTime(locale);
}

} // namespace quillet
