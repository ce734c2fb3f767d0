// What a person reads about the gaps of an availability report: start-up says each once,
// and the help texts that explain a missing capability list them.
#pragma once

#include "core/availability/AvailabilityReport.h"
#include "core/localization/LocalizedMessage.h"

#include <initializer_list>
#include <optional>
#include <vector>

namespace quillet {

// Nothing for a service this version does not have: that is not the desktop's doing, and
// the features that need it say so themselves.
std::optional<LocalizedMessage> explanation(const AvailabilityGap& gap);
// The explanation of every gap of the report, each text once, in report order.
std::vector<LocalizedMessage> explanations(const AvailabilityReport& report);
// The same for the gaps that concern `service` only.
std::vector<LocalizedMessage> explanations(const AvailabilityReport& report,
                                           PlatformService service);
// The same for the gaps that concern any of `services`, still in report order: what stands
// in the way of a feature that needs them all.
std::vector<LocalizedMessage> explanations(const AvailabilityReport& report,
                                           std::initializer_list<PlatformService> services);

} // namespace quillet
