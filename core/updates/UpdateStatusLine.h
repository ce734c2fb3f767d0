// The one line under the version in the settings window: what the update coordinator knows
// now, in a few words. Nothing while no check has run.
#pragma once

#include "core/localization/LocalizedMessage.h"
#include "core/updates/UpdateCheckPresentation.h"

#include <optional>

namespace quillet {

std::optional<LocalizedMessage> updateStatusLine(const UpdateCheckFacts& facts);

} // namespace quillet
