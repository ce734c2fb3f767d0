#include "core/preferences/LanguagePreference.h"

#include "core/preferences/PreferenceAccess.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VindlePreferences.h"

#include <string>
#include <utility>

namespace quillet {

namespace {

std::function<void()>& reloadScheduler() {
    static std::function<void()> schedule;
    return schedule;
}

} // namespace

AppLanguage storedAppLanguage() {
    return appLanguageFromStoredValue(VindlePreferences::language());
}

void setLanguageReloadScheduler(std::function<void()> schedule) {
    reloadScheduler() = std::move(schedule);
}

Status VindlePreferences::setLanguage(AppLanguage language) {
    // The value stays in memory even when it cannot be saved, so the reload goes ahead
    // either way and the caller only learns that it will not survive a restart.
    Status written = PreferenceAccess::writeString(PreferenceKey::language, rawValue(language));
    if (const auto& schedule = reloadScheduler())
        schedule();
    return written;
}

} // namespace quillet
