// What a shortcut's status reads as, for the user: the command line's list and, later, the
// settings window beside each binding.
#pragma once

#include "core/localization/LocalizedMessage.h"
#include "core/shortcuts/ShortcutStatus.h"

namespace quillet {

LocalizedMessage shortcutStatusMessage(ShortcutStatus status);

} // namespace quillet
