// The running applications on X11: the frontmost one is the owner of _NET_ACTIVE_WINDOW,
// the running ones are those with a managed window, activating one asks the window manager
// to activate its frontmost window, exits are watched through pidfds, and addresses are
// opened with xdg-open, started directly with the address as its only argument (no shell).
#pragma once

#include "platform/Workspace.h"
#include "platform/linux/ProcessExitWatcher.h"
#include "platform/x11/ClientWindowReader.h"
#include "platform/x11/XConnection.h"

#include <memory>

namespace quillet {

class X11Workspace final : public Workspace {
public:
    // `post` runs exit callbacks on the main thread.
    X11Workspace(std::shared_ptr<XConnection> connection, PostToMainThread post);

    ProcessId ownProcessId() const override;
    std::optional<ApplicationRecord> frontmostApplication() override;
    std::vector<ApplicationRecord> runningApplications() override;
    std::optional<ApplicationRecord> application(ProcessId pid) override;
    bool isRunning(ProcessId pid) override;
    Status activate(ProcessId pid) override;
    Result<std::unique_ptr<Subscription>> observeExit(ProcessId pid,
                                                      std::function<void()> onExit) override;
    Status openUrl(const std::string& url) override;

private:
    // Managed windows, front to back; empty when the list cannot be read. With `of`, only
    // the windows that name that process.
    std::vector<ClientWindow> managedWindows(std::optional<ProcessId> of = std::nullopt);

    std::shared_ptr<XConnection> connection;
    ClientWindowReader reader;
    // Empty when its thread could not be started.
    std::unique_ptr<ProcessExitWatcher> processes;
};

} // namespace quillet
