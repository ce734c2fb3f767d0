// The running applications: which one is in front, bringing one forward, watching one exit,
// and opening addresses with the user's preferred application. Always available; when the
// active window is unknown there is no frontmost application, and a failed open is an error.
//
// Threads: main thread; calls may block for X round trips. Exit callbacks arrive on the main
// thread.
#pragma once

#include "core/common/Result.h"
#include "platform/Identifiers.h"
#include "platform/Subscription.h"
#include "platform/WindowServer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

class Workspace {
public:
    virtual ~Workspace() = default;

    // This process.
    virtual ProcessId ownProcessId() const = 0;
    // The application of the active window; nothing when no window is active.
    virtual std::optional<ApplicationRecord> frontmostApplication() = 0;
    // Applications that own at least one top-level window.
    virtual std::vector<ApplicationRecord> runningApplications() = 0;
    // The record of one running process; nothing once it has exited.
    virtual std::optional<ApplicationRecord> application(ProcessId pid) = 0;
    virtual bool isRunning(ProcessId pid) = 0;

    // Brings the application's frontmost on-screen window forward and gives it focus; when
    // none is on screen, its frontmost window is restored. Fails with notFound when it has
    // exited or owns no window.
    virtual Status activate(ProcessId pid) = 0;

    // Calls `onExit` once when the process ends. Fails with notFound when it has already
    // ended.
    virtual Result<std::unique_ptr<Subscription>> observeExit(ProcessId pid,
                                                              std::function<void()> onExit) = 0;

    // Opens an http(s) or file address, or "mailto:" with one plain address and nothing
    // else (core/common/MailtoAddress.h), with the desktop's handler, without a shell. Other
    // addresses are refused with invalidData.
    virtual Status openUrl(const std::string& url) = 0;
};

} // namespace quillet
