// Whether a shortcut is being recorded, process-wide. While it is, the global shortcuts
// deliver nothing and release their key grabs, so the recorder sees every combination.
// `cancelActive` finishes the recording in progress without storing anything; a recorder
// that starts calls it to end another's. Main thread only.
#pragma once

#include "core/notifications/NotificationCenter.h"

#include <functional>

namespace quillet {

class ShortcutRecordingState {
public:
    ShortcutRecordingState() = delete;

    // Posted whenever isRecording changes.
    static constexpr const char* didChange = "quilletShortcutRecordingDidChange";

    static bool isRecording();
    static void setRecording(bool recording,
                             NotificationCenter& center = NotificationCenter::defaultCenter());

    static const std::function<void()>& cancelActive();
    static void setCancelActive(std::function<void()> cancel);
};

} // namespace quillet
