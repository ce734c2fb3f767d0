/*
 * Answers application queries by looking up FakeApplications on the fake desktop by pid, and
 * records every call except ownProcessId. Running applications are derived from the window list,
 * so an application with no window is not listed. Activation finds a window to raise, and opening
 * a URL only checks its form.
 */
#include "platform/fake/FakeWorkspace.h"

#include "core/common/MailtoAddress.h"

#include "platform/fake/FakeDesktop.h"

#include "platform/fake/CallText.h"
#include <algorithm>
#include <set>

namespace quillet {

namespace {

ApplicationRecord recordOf(const FakeApplication& app) {
    return ApplicationRecord{app.pid, app.name, app.bundleIdentifier};
}

} // namespace

ProcessId FakeWorkspace::ownProcessId() const {
    return desktop.ownProcessId();
}

std::optional<ApplicationRecord> FakeWorkspace::frontmostApplication() {
    desktop.record("workspace.frontmostApplication");
    // Goes through the active window, so no active window, a stale window id or an unknown owner
    // all give nothing.
    const auto active = desktop.activeWindow();
    if (!active)
        return std::nullopt;
    const auto window = desktop.window(*active);
    if (!window)
        return std::nullopt;
    if (auto app = desktop.application(window->pid))
        return recordOf(*app);
    return std::nullopt;
}

std::vector<ApplicationRecord> FakeWorkspace::runningApplications() {
    desktop.record("workspace.runningApplications");
    std::vector<ApplicationRecord> list;
    std::set<ProcessId> seen;
    for (const FakeWindow& w : desktop.windows()) {
        // Keeps one entry per pid, in the order of each pid's first window. Pids with no matching
        // application are skipped.
        if (!seen.insert(w.pid).second)
            continue;
        if (auto app = desktop.application(w.pid))
            list.push_back(recordOf(*app));
    }
    return list;
}

std::optional<ApplicationRecord> FakeWorkspace::application(ProcessId pid) {
    desktop.record(callText("workspace.application", pid));
    if (auto app = desktop.application(pid))
        return recordOf(*app);
    return std::nullopt;
}

bool FakeWorkspace::isRunning(ProcessId pid) {
    desktop.record(callText("workspace.isRunning", pid));
    return desktop.isRunning(pid);
}

Status FakeWorkspace::activate(ProcessId pid) {
    desktop.record(callText("workspace.activate", pid));
    if (auto failure = desktop.injectedFailure(FakeCall::workspaceActivate))
        return std::unexpected(*failure);
    if (!desktop.isRunning(pid))
        return fail(ErrorCode::notFound, "the application has quit");
    const auto all = desktop.windows();
    // Prefers the app's first on-screen window. Failing that, it takes the first of its windows
    // that is not a desktop element.
    auto front = std::ranges::find_if(
        all, [pid](const FakeWindow& w) { return w.pid == pid && w.isOnScreen(); });
    if (front == all.end())
        front = std::ranges::find_if(
            all, [pid](const FakeWindow& w) { return w.pid == pid && !w.isDesktopElement; });
    if (front == all.end())
        return fail(ErrorCode::notFound, "the application has no window");
    desktop.raiseWindow(front->id);
    return {};
}

Result<std::unique_ptr<Subscription>> FakeWorkspace::observeExit(ProcessId pid,
                                                                 std::function<void()> onExit) {
    desktop.record(callText("workspace.observeExit", pid));
    if (!desktop.isRunning(pid))
        return fail(ErrorCode::notFound, "the application has quit");
    // The wrapper passes on only exits of this pid and skips an empty onExit.
    return desktop.exitObservers().add([pid, onExit = std::move(onExit)](ProcessId exited) {
        if (exited == pid && onExit)
            onExit();
    });
}

Status FakeWorkspace::openUrl(const std::string& url) {
    desktop.record("workspace.openUrl " + url);
    if (auto failure = desktop.injectedFailure(FakeCall::workspaceOpenUrl))
        return std::unexpected(*failure);
    // Only the form is checked and nothing is opened. Other schemes are refused with invalidData,
    // after the injected-failure check.
    if (!url.starts_with("https://") && !url.starts_with("http://") &&
        !url.starts_with("file://") && !isPlainMailtoAddress(url))
        return fail(ErrorCode::invalidData, "only web, file and plain mail addresses are opened");
    return {};
}

} // namespace quillet
