// When a mini window draws the frames it is handed: on average never more often than its frame
// rate, and never without a new frame. Frames leave the capture thread at most once per frame
// interval, but a busy main thread can receive two of them almost together. Drawing earns one
// credit per frame interval, up to two, and each drawing spends one; a frame that finds less
// than one, or comes within half an interval of the last drawing, waits (a later frame replaces
// it meanwhile). The one spare credit matters: with none, frames that come at the rate but out
// of step with the drawings would each wait for the next step, up to a whole interval, for as
// long as the stream runs. Times are seconds on any steady clock.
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
    void frameDrawn(double now);

private:
    double creditAt(double now) const;

    int rate = 30;
    std::optional<double> lastDrawn;
    // What was left right after the last drawing.
    double credit = 0;
};

} // namespace quillet
