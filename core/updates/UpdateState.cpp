/*
 * Maps each UpdateState to its case name as text.
 */
#include "core/updates/UpdateState.h"

namespace quillet {

std::string_view rawValue(UpdateState state) {
    switch (state) {
    case UpdateState::idle:
        return "idle";
    case UpdateState::checking:
        return "checking";
    case UpdateState::upToDate:
        return "upToDate";
    case UpdateState::available:
        return "available";
    case UpdateState::incompatible:
        return "incompatible";
    case UpdateState::noRelease:
        return "noRelease";
    case UpdateState::unsupportedProcessor:
        return "unsupportedProcessor";
    case UpdateState::failed:
        // failed leaves the switch so that every path ends in a return; a value matching no case
        // also yields "failed".
        break;
    }
    return "failed";
}

} // namespace quillet
