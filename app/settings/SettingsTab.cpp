/*
 * Gives each settings tab its localized title, freedesktop icon name and raw name, and maps a
 * sidebar position back to a tab through allSettingsTabs. The three lookups are exhaustive
 * switches over the enumeration.
 */
#include "app/settings/SettingsTab.h"

#include <cstddef>

namespace quillet {

LocalizedMessage title(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
        return message("通用");
    case SettingsTab::personalization:
        return message("个性化");
    case SettingsTab::shortcuts:
        return message("快捷键");
    case SettingsTab::screen:
        return message("屏幕");
    case SettingsTab::theme:
        return message("主题");
    case SettingsTab::language:
        return message("语言");
    case SettingsTab::permissions:
        return message("授权");
    case SettingsTab::about:
        return message("关于");
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; such a
    // value falls back to the first tab's title.
    return message("通用");
}

std::string_view iconName(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
        return "preferences-system";
    case SettingsTab::personalization:
        return "preferences-desktop-personal";
    case SettingsTab::shortcuts:
        return "preferences-desktop-keyboard-shortcuts";
    case SettingsTab::screen:
        return "video-display";
    case SettingsTab::theme:
        return "preferences-desktop-theme";
    case SettingsTab::language:
        return "preferences-desktop-locale";
    case SettingsTab::permissions:
        return "dialog-password";
    case SettingsTab::about:
        return "help-about";
    }
    // An empty name for a value outside the enumerators.
    return {};
}

std::string_view rawValue(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
        return "general";
    case SettingsTab::personalization:
        return "personalization";
    case SettingsTab::shortcuts:
        return "shortcuts";
    case SettingsTab::screen:
        return "screen";
    case SettingsTab::theme:
        return "theme";
    case SettingsTab::language:
        return "language";
    case SettingsTab::permissions:
        return "permissions";
    case SettingsTab::about:
        return "about";
    }
    // An empty name for a value outside the enumerators, so object names built from it end in
    // their prefix alone.
    return {};
}

std::optional<SettingsTab> settingsTabAt(int position) {
    // The sign test comes first so a negative number never reaches the unsigned cast. With eight
    // tabs, 7 gives about, while 8 or -1 give nothing.
    if (position < 0 || static_cast<std::size_t>(position) >= allSettingsTabs.size())
        return std::nullopt;
    return allSettingsTabs[static_cast<std::size_t>(position)];
}

} // namespace quillet
