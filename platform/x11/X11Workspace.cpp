/*
 * Answers questions about running applications from the window manager's view of managed windows:
 * each query reads the managed windows through `reader` and keeps those of the wanted process that
 * are neither desktop nor dock windows. A process counts as running by its /proc entry, not by its
 * windows, so a windowless process is still reported, by name. Activation asks the window manager
 * over the root window, exit watching goes to `processes`, and URLs are handed to xdg-open, whose
 * child is reaped by `processes` when it exists.
 */
#include "platform/x11/X11Workspace.h"

#include "core/common/MailtoAddress.h"

#include "platform/x11/XProperty.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace quillet {

namespace {

// Source indication sent with _NET_ACTIVE_WINDOW; EWMH gives this value to pagers and taskbars.
constexpr std::uint32_t sourcePager = 2;

bool isApplicationWindow(const ClientWindow& window) {
    return window.kind != WindowKind::desktop && window.kind != WindowKind::dock;
}

bool hasScheme(const std::string& url, std::string_view scheme) {
    if (url.size() <= scheme.size())
        return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
            return false;
    return true;
}

// The first line of /proc/<pid>/comm; nothing when the file cannot be read or the line is empty.
std::optional<std::string> processName(ProcessId pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (!file || !std::getline(file, name) || name.empty())
        return std::nullopt;
    return name;
}

} // namespace

X11Workspace::X11Workspace(std::shared_ptr<XConnection> connection, PostToMainThread post)
    : connection(connection), reader(connection) {
    // When the watcher cannot start, `processes` stays empty: observeExit then fails with
    // unavailable and openUrl leaves its child unreaped.
    if (auto started = ProcessExitWatcher::start(std::move(post)))
        processes = std::move(*started);
    else
        std::fprintf(stderr, "quillet: application exits cannot be watched: %s\n",
                     started.error().description.c_str());
}

std::vector<ClientWindow> X11Workspace::managedWindows(std::optional<ProcessId> of) {
    auto managed = reader.managedWindows(of);
    if (!managed)
        return {};
    return std::move(managed->windows);
}

ProcessId X11Workspace::ownProcessId() const {
    return getpid();
}

std::optional<ApplicationRecord> X11Workspace::frontmostApplication() {
    xcb_connection_t* c = connection->get();
    // Asks for at most one WINDOW word; a missing property, a read error or None all end as "no
    // frontmost application".
    auto active = XProperty::await(
        c, XProperty::request(c, connection->root(), connection->atoms().get("_NET_ACTIVE_WINDOW"),
                              XCB_ATOM_WINDOW, 1));
    const auto window = active.firstWord();
    if (!window || *window == XCB_WINDOW_NONE)
        return std::nullopt;
    const xcb_window_t id = *window;
    auto read = reader.read({&id, 1});
    if (read.empty())
        return std::nullopt;
    return read.front().application();
}

std::vector<ApplicationRecord> X11Workspace::runningApplications() {
    std::vector<ApplicationRecord> applications;
    std::set<ProcessId> seen;
    for (const ClientWindow& window : managedWindows()) {
        // A pid is marked seen at its first application window, even when that window yields no
        // record, so its later windows are not tried.
        if (window.pid <= 0 || !isApplicationWindow(window) || !seen.insert(window.pid).second)
            continue;
        if (auto application = window.application())
            applications.push_back(std::move(*application));
    }
    return applications;
}

std::optional<ApplicationRecord> X11Workspace::application(ProcessId pid) {
    if (!isProcessRunning(pid))
        return std::nullopt;
    for (const ClientWindow& window : managedWindows(pid))
        if (window.pid == pid && isApplicationWindow(window))
            if (auto application = window.application())
                return application;
    // A process without a window is still running; all we know is its name.
    return ApplicationRecord{pid, processName(pid).value_or(std::to_string(pid)), std::nullopt};
}

bool X11Workspace::isRunning(ProcessId pid) {
    return isProcessRunning(pid);
}

Status X11Workspace::activate(ProcessId pid) {
    if (!isProcessRunning(pid))
        return fail(ErrorCode::notFound, "the application has quit");
    const auto windows = managedWindows(pid);
    const auto owned = [pid](const ClientWindow& w) {
        return w.pid == pid && isApplicationWindow(w);
    };
    // A viewable, not hidden window comes first; otherwise any window of the process, the first
    // one in the list.
    auto front = std::ranges::find_if(
        windows, [&](const ClientWindow& w) { return owned(w) && w.isViewable && !w.isHidden; });
    if (front == windows.end())
        front = std::ranges::find_if(windows, owned);
    if (front == windows.end())
        return fail(ErrorCode::notFound, "the application has no window");

    // Sent with the current time as its timestamp.
    return connection->sendToWindowManager(front->id, "_NET_ACTIVE_WINDOW",
                                           {sourcePager, XCB_CURRENT_TIME}, "activating a window");
}

Result<std::unique_ptr<Subscription>> X11Workspace::observeExit(ProcessId pid,
                                                                std::function<void()> onExit) {
    if (!processes)
        return fail(ErrorCode::unavailable, "application exits cannot be watched");
    return processes->watch(pid, std::move(onExit));
}

Status X11Workspace::openUrl(const std::string& url) {
    if (!hasScheme(url, "https://") && !hasScheme(url, "http://") && !hasScheme(url, "file://") &&
        !isPlainMailtoAddress(url))
        return fail(ErrorCode::invalidData, "only web, file and plain mail addresses are opened");
    // The address is one argument of its own: nothing in it is interpreted by a shell.
    std::string program = "xdg-open";
    // argv needs writable `char*`, so both strings are copied into buffers of their own.
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t child = -1;
    // posix_spawnp looks the program up in PATH and returns its error number itself rather than
    // setting errno.
    if (const int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
        error != 0)
        return fail(ErrorCode::unavailable,
                    std::string("the address could not be opened (xdg-open: ") +
                        std::strerror(error) + ")");
    // Without the watcher the opener is left a zombie until we exit: harmless, and rare.
    if (processes)
        processes->reapWhenDone(child);
    return {};
}

} // namespace quillet
