// The interface languages a user can choose, or `system` to follow the desktop's
// preferred languages, and the rule that turns that choice into the one language used.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillet {

enum class AppLanguage : std::uint8_t {
    system,
    simplifiedChinese,
    traditionalChinese,
    english,
    japanese,
    korean,
    french,
    german,
    spanish,
};

inline constexpr std::array<AppLanguage, 9> allAppLanguages = {
    AppLanguage::system,
    AppLanguage::simplifiedChinese,
    AppLanguage::traditionalChinese,
    AppLanguage::english,
    AppLanguage::japanese,
    AppLanguage::korean,
    AppLanguage::french,
    AppLanguage::german,
    AppLanguage::spanish,
};

// The eight concrete languages, in the order of allAppLanguages.
inline constexpr std::array<AppLanguage, 8> selectableAppLanguages = {
    AppLanguage::simplifiedChinese,
    AppLanguage::traditionalChinese,
    AppLanguage::english,
    AppLanguage::japanese,
    AppLanguage::korean,
    AppLanguage::french,
    AppLanguage::german,
    AppLanguage::spanish,
};

// The stored value; for a concrete language also its table and locale identifier.
constexpr std::string_view rawValue(AppLanguage language) {
    switch (language) {
    case AppLanguage::system:
        return "system";
    case AppLanguage::simplifiedChinese:
        return "zh-Hans";
    case AppLanguage::traditionalChinese:
        return "zh-Hant";
    case AppLanguage::english:
        return "en";
    case AppLanguage::japanese:
        return "ja";
    case AppLanguage::korean:
        return "ko";
    case AppLanguage::french:
        return "fr";
    case AppLanguage::german:
        return "de";
    case AppLanguage::spanish:
        return "es";
    }
    return {};
}

// Each language's own name for itself, shown untranslated.
constexpr std::string_view displayName(AppLanguage language) {
    switch (language) {
    case AppLanguage::system:
        return "跟随系统";
    case AppLanguage::simplifiedChinese:
        return "简体中文";
    case AppLanguage::traditionalChinese:
        return "繁體中文";
    case AppLanguage::english:
        return "English";
    case AppLanguage::japanese:
        return "日本語";
    case AppLanguage::korean:
        return "한국어";
    case AppLanguage::french:
        return "Français";
    case AppLanguage::german:
        return "Deutsch";
    case AppLanguage::spanish:
        return "Español";
    }
    return {};
}

// Exact, case-sensitive match of a raw value.
std::optional<AppLanguage> appLanguageFromRawValue(std::string_view raw);
// Exact match of a display name.
std::optional<AppLanguage> appLanguageFromDisplayName(std::string_view name);
// The stored "language" value: absent is `system`, a raw value or a display name is its
// language, anything else is `english`.
AppLanguage appLanguageFromStoredValue(const std::optional<std::string>& stored);

// The language actually used: a concrete choice is itself; `system` takes the first of
// the preferred language tags (most preferred first, "de-AT", "zh_TW", ...) that names
// one of the eight languages, else English. Never `system`.
AppLanguage effectiveLanguage(AppLanguage language,
                              std::span<const std::string> preferredLanguages);

} // namespace quillet
