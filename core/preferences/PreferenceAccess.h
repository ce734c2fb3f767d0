// Reading and writing a setting through its descriptor (PreferenceKeys.h), in the process's
// preferences domain. VindlePreferences gives each setting its typed accessors on top.
#pragma once

#include "core/common/Result.h"
#include "core/preferences/PreferenceDescriptor.h"
#include "core/preferences/PreferenceStore.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillet::PreferenceAccess {

// A flag or plain boolean setting.
bool readBoolean(const PreferenceDescriptor& setting);
// A number setting: read by its convention, then clamped.
double readNumber(const PreferenceDescriptor& setting);
// A string setting: the stored token, or (for a free string) the stored string, else the
// default.
std::string readString(const PreferenceDescriptor& setting);
// A free string setting as stored; nothing when absent or not a string.
std::optional<std::string> readStoredString(const PreferenceDescriptor& setting);

Status writeBoolean(const PreferenceDescriptor& setting, bool value);
// Clamped as the setting's writers clamp; a number that is not finite is refused
// (invalidData, nothing written) unless the setting stores what its reader would read.
Status writeNumber(const PreferenceDescriptor& setting, double value);
// Only one of the setting's tokens (any string when it has none); anything else is refused
// with invalidData and nothing is written.
Status writeString(const PreferenceDescriptor& setting, std::string_view value);

// Stores the setting's default, as a value of the type the writers store.
Status writeDefault(const PreferenceDescriptor& setting);

// Whether the setting's reader takes anything from `value`; a value it cannot use reads as
// the default.
bool isUsable(const PreferenceDescriptor& setting, const PreferenceValue& value);
// The default, as a value of the type the writers store.
PreferenceValue defaultValue(const PreferenceDescriptor& setting);

} // namespace quillet::PreferenceAccess
