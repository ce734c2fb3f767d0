// When a mini window draws the frames it is handed: on average never more often than its frame
// rate, and never without a new frame. Frames leave the capture thread at most once per frame
// interval, but a busy main thread can receive two of them almost together.
//
// A frame that comes at least three quarters of an interval after the one before it is on
// schedule: it is drawn at once, unless the last drawing was less than half an interval ago.
// Any other frame waits for credit: drawing earns one credit per frame interval, up to two, and
// each drawing spends one down to none; a frame that finds less than one, or comes within half
// an interval of the last drawing, waits (a later frame replaces it meanwhile).
//
// Frames on schedule must not wait for credit. A stream delivers at exactly the rate, so the
// credit a pair of frames close together spent (a stream's first frame and the one at its new
// size, or two frames a busy main thread received together) would never be earned back, and
// every later frame would wait for the last fraction of its credit, a few milliseconds, for as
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
    double frameArrived(double now);
    // A frame was drawn at `now`.
    void frameDrawn(double now);

private:
    double creditAt(double now) const;
    int rate = 30;
    std::optional<double> lastArrived;
    std::optional<double> lastDrawn;
    // What was left right after the last drawing.
    double credit = 0;
};

} // namespace quillet
