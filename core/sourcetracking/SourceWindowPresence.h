// Whether a pinned source window still exists, from the evidence at hand. Only `missing`
// closes a mini window; `unknown` (not listed, but neither destroyed nor its application
// gone) keeps it open, since a window can drop out of the list for a moment.
#pragma once

namespace quillet {

enum class SourceWindowPresence {
    present,
    missing,
    unknown,
};

SourceWindowPresence resolveSourceWindowPresence(bool processTerminated, bool destructionConfirmed,
                                                 bool windowListed);

} // namespace quillet
