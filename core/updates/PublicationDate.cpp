#include "core/updates/PublicationDate.h"

#include <cstddef>

namespace quillet::PublicationDate {

namespace {

// Reads exactly `width` digits at `position`, or -1.
int digits(std::string_view text, std::size_t position, std::size_t width) {
    if (position + width > text.size())
        return -1;
    int value = 0;
    for (std::size_t i = position; i < position + width; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// "yyyy-MM-dd?HH:mm:ss" with `separator` between date and time, every field in range;
// `maximumSecond` is 60 where a leap second may be written.
bool hasDateAndTime(std::string_view text, char separator, bool lowerCaseSeparator,
                    int maximumSecond) {
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[13] != ':' || text[16] != ':')
        return false;
    const char middle = text[10];
    if (middle != separator && !(lowerCaseSeparator && middle == separator + ('a' - 'A')))
        return false;
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return false;
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 &&
           second <= maximumSecond;
}

bool isInternetDateTime(std::string_view text) {
    if (!hasDateAndTime(text, 'T', true, 60))
        return false;
    std::size_t position = 19;
    if (position < text.size() && text[position] == '.') {
        const std::size_t start = ++position;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9')
            ++position;
        if (position == start)
            return false;
    }
    const std::string_view zone = text.substr(position);
    if (zone == "Z" || zone == "z")
        return true;
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':')
        return false;
    const int hours = digits(zone, 1, 2);
    const int minutes = digits(zone, 4, 2);
    return hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59;
}

// Formatting a parsed "yyyy-MM-dd HH:mm:ss" gives back four-digit years from 0001, two
// digits for the rest, and no leap second: only such a text survives the round trip.
bool isPlainUtcDateTime(std::string_view text) {
    return text.size() == 19 && hasDateAndTime(text, ' ', false, 59) && digits(text, 0, 4) >= 1;
}

} // namespace

bool isValid(std::string_view text) {
    return isInternetDateTime(text) || isPlainUtcDateTime(text);
}

} // namespace quillet::PublicationDate
