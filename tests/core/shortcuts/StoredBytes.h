// Stored preference data written as text, for the tables of stored shortcut records.
#pragma once

#include "core/preferences/PreferenceStore.h"

#include <string_view>

namespace quillet::test {

inline PreferenceData bytes(std::string_view text) {
    return PreferenceData(text.begin(), text.end());
}

} // namespace quillet::test
