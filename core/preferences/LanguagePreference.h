// The stored interface-language choice ("language"): how it is read, and who is told
// after VindlePreferences::setLanguage wrote it. Core cannot schedule work on the
// application's event loop, so the setter hands its forced reload of the language
// controller to the scheduler the application installs.
#pragma once

#include "core/localization/AppLanguage.h"

#include <functional>

namespace quillet {

// The stored choice as AppLanguage reads it: absent is `system`.
AppLanguage storedAppLanguage();

// `schedule` is called once per language write and must run the forced reload later,
// on the main thread. It replaces any earlier one; an empty function removes it.
void setLanguageReloadScheduler(std::function<void()> schedule);

} // namespace quillet
