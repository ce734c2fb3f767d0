// Whether the quiet reminder may trust the picture it sees.
#pragma once

namespace quillet {

enum class QuietReminderSourceState {
    // The picture is the source as it is now: frames arrive when it changes.
    live,
    // The source cannot deliver new frames (minimised, unmapped, capture paused, or no fresh
    // frame yet since it could), so a still picture proves nothing.
    frozen,
    // The mini window shows an error instead of a picture.
    unavailable,
};

} // namespace quillet
