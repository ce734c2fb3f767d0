/*
 * Maps stored settings and desktop language tags to an AppLanguage. Stored values are matched
 * against raw values first, then display names. effectiveLanguage splits each preferred tag into
 * lower-case parts and matches its first part; for Chinese, any traditional script or region part
 * decides the script.
 */
#include "core/localization/AppLanguage.h"

#include <algorithm>
#include <vector>

namespace quillet {

namespace {

// Splits on '-' and '_', drops empty parts and lower-cases ASCII letters only. Example:
// "zh_Hant-TW" gives zh, hant, tw.
std::vector<std::string> lowerCaseParts(std::string_view tag) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : tag) {
        if (c == '-' || c == '_') {
            if (!part.empty())
                parts.push_back(std::move(part));
            part.clear();
        } else {
            part += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

} // namespace

std::optional<AppLanguage> appLanguageFromRawValue(std::string_view raw) {
    for (AppLanguage language : allAppLanguages)
        if (rawValue(language) == raw)
            return language;
    return std::nullopt;
}

std::optional<AppLanguage> appLanguageFromDisplayName(std::string_view name) {
    for (AppLanguage language : allAppLanguages)
        if (displayName(language) == name)
            return language;
    return std::nullopt;
}

AppLanguage appLanguageFromStoredValue(const std::optional<std::string>& stored) {
    if (!stored)
        return AppLanguage::system;
    // Raw values are tried before display names. A string that matches neither becomes English,
    // not system.
    if (auto language = appLanguageFromRawValue(*stored))
        return *language;
    if (auto language = appLanguageFromDisplayName(*stored))
        return *language;
    return AppLanguage::english;
}

AppLanguage effectiveLanguage(AppLanguage language,
                              std::span<const std::string> preferredLanguages) {
    if (language != AppLanguage::system)
        return language;
    for (const std::string& tag : preferredLanguages) {
        const auto parts = lowerCaseParts(tag);
        if (parts.empty())
            continue;
        // No raw value is plain "zh", so Chinese needs its own rule: "zh-HK" gives traditional,
        // while "zh" or "zh-CN" gives simplified.
        if (parts.front() == "zh") {
            // A region that implies the traditional script wins over a script part.
            const bool traditional = std::ranges::any_of(parts, [](const std::string& part) {
                return part == "hant" || part == "tw" || part == "hk" || part == "mo";
            });
            return traditional ? AppLanguage::traditionalChinese : AppLanguage::simplifiedChinese;
        }
        // Only the first part is compared, so "de-AT" gives German. The Chinese raw values contain
        // a hyphen and can never equal a single part here.
        for (AppLanguage candidate : selectableAppLanguages)
            if (rawValue(candidate) == parts.front())
                return candidate;
    }
    // An empty list, or one that names no supported language, gives English.
    return AppLanguage::english;
}

} // namespace quillet
