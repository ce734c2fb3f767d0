// Light, dark or the desktop's own look for every window of the application.
#pragma once

#include "core/preferences/VindlePreferences.h"

namespace quillet {

// Forced light and dark are explicit palettes on the Fusion style; `system` puts back the
// style and palette the desktop gave the application at start.
void applyAppearance(AppearanceMode mode);

} // namespace quillet
