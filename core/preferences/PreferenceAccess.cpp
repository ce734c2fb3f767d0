/*
 * Reads and writes settings through their descriptors in the process's preferences domain. The
 * private usable helpers work out what a reader can take from a store. Each picks a
 * PreferenceReads convention by the descriptor's reading, then applies its clamp or token check,
 * and returns nothing where the default should apply. The public readers fill that gap with the
 * descriptor's fallback. isUsable runs the same helpers on a one-entry store, so its answer
 * matches what a read of that value would give. Writers check or clamp first and only then call
 * set, so a refused value leaves the store untouched.
 */
#include "core/preferences/PreferenceAccess.h"

#include "core/preferences/AppPreferencesDomain.h"
#include "core/preferences/PreferenceReads.h"
#include "core/quietreminder/QuietReminderSettings.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace quillet::PreferenceAccess {

namespace {

// Each call goes through the announcing front, so every write here is announced and reaches
// whichever store is installed at that moment.
PreferenceStore& domain() {
    return AppPreferencesDomain::defaults();
}

// Integer defaults such as captureFrameRate's 30 become 30.0. A numeric setting must have an int64
// or double fallback, or std::get throws.
double numericDefault(const PreferenceDescriptor& setting) {
    if (const auto* integer = std::get_if<std::int64_t>(&setting.fallback))
        return static_cast<double>(*integer);
    return std::get<double>(setting.fallback);
}

// An exact byte match: a value differing only in case or surrounding spaces is not a token.
bool isToken(const PreferenceDescriptor& setting, std::string_view value) {
    return std::ranges::find(setting.tokens, value) != setting.tokens.end();
}

// The clamp of the setting's reader; nothing where the default applies instead.
std::optional<double> clamped(const PreferenceDescriptor& setting, double value) {
    // With no range the range collapses to the value itself, so the clamp returns it unchanged (7
    // stays 7).
    const PreferenceRange range = setting.range.value_or(PreferenceRange{value, value});
    switch (setting.clamp) {
    // E.g. previewScale: 0 or -2 read as the default 3.0, 9 becomes 5, 2.5 stays.
    case PreferenceClamp::positiveIntoRange:
        // NaN fails `> 0` too.
        if (!(value > 0))
            return std::nullopt;
        return std::clamp(value, range.low, range.high);
    // E.g. previewDelay: NaN reads as 0.5, -0.2 becomes 0, and infinity becomes 1.
    case PreferenceClamp::intoRange:
        if (std::isnan(value))
            return std::nullopt;
        return std::clamp(value, range.low, range.high);
    // Infinities and values of zero or less fall back to the default before QuietReminderSettings
    // does its own clamping.
    case PreferenceClamp::quietReminder:
        if (!std::isfinite(value) || value <= 0)
            return std::nullopt;
        return QuietReminderSettings::clamped(value);
    }
    return std::nullopt;
}

// What the setting's reader takes from `store`; nothing where the default applies.
std::optional<bool> usableBoolean(const PreferenceDescriptor& setting,
                                  const PreferenceStore& store) {
    const auto stored = store.object(setting.key);
    if (!stored)
        return std::nullopt;
    // A flag counts only a stored bool, so a stored 1 or "YES" reads as the default.
    if (setting.reading == PreferenceReading::flag)
        return std::holds_alternative<bool>(*stored) ? std::optional(std::get<bool>(*stored))
                                                     : std::nullopt;
    // Under the plain boolean read, data has no truth value and gives the default; any other type
    // goes through PreferenceReads::boolean.
    if (std::holds_alternative<PreferenceData>(*stored))
        return std::nullopt;
    return PreferenceReads::boolean(store, setting.key);
}

std::optional<double> usableNumber(const PreferenceDescriptor& setting,
                                   const PreferenceStore& store) {
    switch (setting.reading) {
    case PreferenceReading::number:
        // Absent or unreadable values come back as 0, and positiveIntoRange turns that 0 into the
        // default. A stored "500px" reads as 500.
        return clamped(setting, PreferenceReads::number(store, setting.key));
    case PreferenceReading::integer:
        // Truncated before the clamp: 45.9 becomes 45, 100 becomes 60 and 0 gives
        // captureFrameRate's default of 30.
        return clamped(setting, static_cast<double>(PreferenceReads::integer(store, setting.key)));
    case PreferenceReading::typedNumber:
        // Only a stored double counts; a stored int64 or string here reads as the default.
        if (const auto stored = PreferenceReads::typedDouble(store, setting.key))
            return clamped(setting, *stored);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<std::string> usableString(const PreferenceDescriptor& setting,
                                        const PreferenceStore& store) {
    // Every string reading needs a stored string; any other type gives the default.
    auto stored = PreferenceReads::string(store, setting.key);
    if (!stored)
        return std::nullopt;
    switch (setting.reading) {
    case PreferenceReading::token:
        return isToken(setting, *stored) ? stored : std::nullopt;
    case PreferenceReading::placement: {
        if (isToken(setting, *stored))
            return stored;
        // Older values spelt a left-hand position with more characters: they mention "左".
        const std::string_view left = setting.tokens[2];
        // Any stored string containing that token reads as exactly the token.
        if (stored->find(left) != std::string::npos)
            return std::string(left);
        return std::nullopt;
    }
    default:
        // The plain string reading returns any stored string, even for defaultScreen, whose
        // writers take only tokens.
        return stored;
    }
}

} // namespace

bool readBoolean(const PreferenceDescriptor& setting) {
    // The setting must have a bool fallback.
    return usableBoolean(setting, domain()).value_or(std::get<bool>(setting.fallback));
}

double readNumber(const PreferenceDescriptor& setting) {
    return usableNumber(setting, domain()).value_or(numericDefault(setting));
}

std::string readString(const PreferenceDescriptor& setting) {
    return usableString(setting, domain())
        .value_or(std::string(std::get<std::string_view>(setting.fallback)));
}

// Skips both the token check and the default: the raw stored string or nothing.
std::optional<std::string> readStoredString(const PreferenceDescriptor& setting) {
    return PreferenceReads::string(domain(), setting.key);
}

Status writeBoolean(const PreferenceDescriptor& setting, bool value) {
    return domain().set(setting.key, value);
}

Status writeNumber(const PreferenceDescriptor& setting, double value) {
    double stored = value;
    // E.g. captureFrameRate: -5 stores the default 30, infinity stores 60 and 45.7 stores 46.
    if (setting.writeClamp == PreferenceWriteClamp::asRead) {
        stored = clamped(setting, value).value_or(numericDefault(setting));
    } else {
        // NaN and both infinities are refused. With no range, any finite value is stored as given.
        if (!std::isfinite(value))
            return fail(ErrorCode::invalidData, "The value is not a number.");
        if (setting.range)
            stored = std::clamp(value, setting.range->low, setting.range->high);
    }
    // Integer settings are stored as int64, rounded half away from zero: 29.5 becomes 30.
    if (setting.type == PreferenceType::integer)
        return domain().set(setting.key, static_cast<std::int64_t>(std::llround(stored)));
    return domain().set(setting.key, stored);
}

Status writeString(const PreferenceDescriptor& setting, std::string_view value) {
    // A setting with no tokens accepts any string.
    if (!setting.tokens.empty() && !isToken(setting, value))
        return fail(ErrorCode::invalidData, "Not a value " + std::string(setting.key) + " takes.");
    return domain().set(setting.key, std::string(value));
}

Status writeDefault(const PreferenceDescriptor& setting) {
    return domain().set(setting.key, defaultValue(setting));
}

bool isUsable(const PreferenceDescriptor& setting, const PreferenceValue& value) {
    // The scratch store holds only this key, so no other stored value affects the answer; the
    // status of set is not needed.
    MemoryPreferenceStore alone;
    (void)alone.set(setting.key, value);
    // Dispatches on the stored type; each helper then applies the setting's own reading.
    switch (setting.type) {
    case PreferenceType::boolean:
        return usableBoolean(setting, alone).has_value();
    case PreferenceType::integer:
    case PreferenceType::real:
        return usableNumber(setting, alone).has_value();
    case PreferenceType::string:
        return usableString(setting, alone).has_value();
    }
    return false;
}

PreferenceValue defaultValue(const PreferenceDescriptor& setting) {
    return std::visit(
        [](const auto& v) -> PreferenceValue {
            using V = std::decay_t<decltype(v)>;
            // The store keeps owned strings, so a string_view default is copied into one; the
            // other alternatives pass through unchanged.
            if constexpr (std::is_same_v<V, std::string_view>)
                return std::string(v);
            else
                return v;
        },
        setting.fallback);
}

} // namespace quillet::PreferenceAccess
