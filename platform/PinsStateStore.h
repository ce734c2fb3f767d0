// Where the remembered pins are kept between sessions. Loading never fails: a list that cannot
// be read is set aside (and said so in the log) and loading goes on with no pins.
//
// Threads: main thread.
#pragma once

#include "core/common/Result.h"
#include "core/pinmemory/SavedPin.h"

#include <span>
#include <vector>

namespace quillet {

class PinsStateStore {
public:
    virtual ~PinsStateStore() = default;

    // The saved pins, in their saved order; empty when none are saved or the saved list was
    // set aside.
    virtual std::vector<SavedPin> load() = 0;
    // Replaces the saved list with `pins` (an empty list included), so that a reader finds
    // the old list or the new one, never a mix. Pins the reader would reject are left out
    // (see serializePinsState). Fails with io, saying why.
    virtual Status save(std::span<const SavedPin> pins) = 0;
    // Removes the saved list; none saved is no failure.
    virtual Status forget() = 0;
};

} // namespace quillet
