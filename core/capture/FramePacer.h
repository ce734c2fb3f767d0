// When a mini window draws the frames it is handed: never more often than its frame rate and
// never without a new frame. Frames leave the capture thread at most once per frame interval,
// but a busy main thread can receive two of them almost together; the second then waits until
// a whole interval has passed since the last one was drawn (a later frame replaces it
// meanwhile), so no second holds more drawings than the rate. Times are seconds on any steady
// clock.
#pragma once

#include <optional>

namespace quillet {

class FramePacer {
public:
    // A rate below 1 counts as 1.
    void setFrameRate(int framesPerSecond);
    int frameRate() const { return rate; }

    // A new frame arrived at `now`: how long to wait before drawing it (0: at once).
    double delayForFrame(double now) const;
    // A frame was drawn at `now`.
    void frameDrawn(double now) { lastDrawn = now; }

private:
    int rate = 30;
    std::optional<double> lastDrawn;
};

} // namespace quillet
