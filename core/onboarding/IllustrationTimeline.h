// Where an onboarding illustration is in its loop. Each tick adds the time passed since the
// previous one, capped, so a stalled event loop never makes the scene jump; time during which
// the illustration was paused does not count at all. Time is an argument, in seconds of a
// monotonic clock.
#pragma once

namespace quillet {

class IllustrationTimeline {
public:
    static constexpr double loopDuration = 7.2;
    static constexpr double maximumStep = 0.1;
    // Where a still picture shows the scene: late enough that every gesture has happened.
    static constexpr double stillProgress = 0.72;

    // Starts (or goes on) counting from `now`.
    void resume(double now);
    // Adds the time since the last tick or resume, at most maximumStep. A clock that went
    // backwards adds nothing.
    void tick(double now);

    // Seconds counted so far.
    double elapsed() const { return counted; }
    // 0 (inclusive) to 1 (exclusive) through the loop.
    double progress() const;

private:
    double counted = 0;
    double lastTick = 0;
};

} // namespace quillet
