/*
 * Turns three pieces of evidence into one presence verdict.
 */
#include "core/sourcetracking/SourceWindowPresence.h"

namespace quillet {

SourceWindowPresence resolveSourceWindowPresence(bool processTerminated, bool destructionConfirmed,
                                                 bool windowListed) {
    // Termination or confirmed destruction wins even while the window is still listed.
    if (processTerminated || destructionConfirmed)
        return SourceWindowPresence::missing;
    return windowListed ? SourceWindowPresence::present : SourceWindowPresence::unknown;
}

} // namespace quillet
