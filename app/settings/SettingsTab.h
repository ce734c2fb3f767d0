// The settings window's tabs, in sidebar order, with their titles and icons.
#pragma once

#include "core/localization/LocalizedMessage.h"

#include <array>
#include <optional>
#include <string_view>

namespace quillet {

enum class SettingsTab {
    general,
    personalization,
    shortcuts,
    screen,
    theme,
    language,
    permissions,
    about,
};

inline constexpr std::array<SettingsTab, 8> allSettingsTabs = {
    SettingsTab::general,     SettingsTab::personalization,
    SettingsTab::shortcuts,   SettingsTab::screen,
    SettingsTab::theme,       SettingsTab::language,
    SettingsTab::permissions, SettingsTab::about};

LocalizedMessage title(SettingsTab tab);
// A freedesktop icon-theme name.
std::string_view iconName(SettingsTab tab);
// Its name in object names ("general", "about", ...).
std::string_view rawValue(SettingsTab tab);
// The tab at `position` in sidebar order; nothing for any other number.
std::optional<SettingsTab> settingsTabAt(int position);

} // namespace quillet
