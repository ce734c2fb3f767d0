// Workspace over the fake desktop: its applications and active window; opened addresses are
// only recorded.
#pragma once

#include "platform/Workspace.h"

namespace quillet {

class FakeDesktop;

class FakeWorkspace final : public Workspace {
public:
    explicit FakeWorkspace(FakeDesktop& desktop) : desktop(desktop) {}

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
    FakeDesktop& desktop;
};

} // namespace quillet
