/*
 * Holds the process-wide recording flag and the cancel callback, both file-local. setRecording
 * posts didChange only when the flag really flips, so repeated calls with the same value post
 * nothing.
 */
#include "core/shortcuts/ShortcutRecordingState.h"

#include <utility>

namespace quillet {

namespace {

bool recording = false;

std::function<void()>& cancelCallback() {
    // Built on the first call rather than at program start.
    static std::function<void()> callback;
    return callback;
}

} // namespace

bool ShortcutRecordingState::isRecording() {
    return recording;
}

void ShortcutRecordingState::setRecording(bool value, NotificationCenter& center) {
    if (recording == value)
        return;
    recording = value;
    center.post(didChange);
}

const std::function<void()>& ShortcutRecordingState::cancelActive() {
    return cancelCallback();
}

void ShortcutRecordingState::setCancelActive(std::function<void()> cancel) {
    cancelCallback() = std::move(cancel);
}

} // namespace quillet
