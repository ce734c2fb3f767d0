// When a capture stream that delivered a frame may be read again. The moments lie on a grid of
// frame intervals counted from the clock's epoch, the same for every stream: streams at one
// rate are then read in the same wake-up of the capture thread and reach the main thread
// together, where each would otherwise wake both threads on its own, at its own moment. A
// frame read between two moments (its damage came late, or many streams were read before it)
// lets the next come at the next moment, but no sooner than half an interval after it: no
// interval of the grid holds two frames of a stream. Times are nanoseconds on a steady clock.
#pragma once

#include <cstdint>

namespace quillet {

// The first moment after a frame delivered at `lastFrame`; a rate below 1 counts as 1.
std::int64_t nextGrabTime(std::int64_t lastFrame, int framesPerSecond);

} // namespace quillet
