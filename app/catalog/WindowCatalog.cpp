/*
 * Filters the window server's shareable windows through the pinnable policy and sorts them. Each
 * query is wrapped in a lookup-worker job whose result the worker hands to the caller's completion
 * on the main thread. menuWindows adds icons read in per-process batches, and window() checks
 * on-screen state and ownership. thumbnail goes to the capture service instead, and
 * deliveredOnMainThread brings its answer to the main thread.
 */
#include "app/catalog/WindowCatalog.h"

#include "app/catalog/MainThreadDelivery.h"
#include "app/localization/L10n.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace quillet {

WindowCatalog::WindowCatalog(WindowServer& windowServer, CaptureService& capture,
                             SerialWorker& worker, OwnApplicationIdentity own)
    : windowServer(windowServer), capture(capture), worker(worker), own(std::move(own)) {}

// The application fields stay at their defaults when the window has no owning application.
PinnableWindowFacts WindowCatalog::pinnableFacts(const WindowRecord& window) {
    PinnableWindowFacts facts;
    facts.frame = window.frame;
    facts.title = window.title;
    if (window.owningApplication) {
        facts.bundleIdentifier = window.owningApplication->bundleIdentifier;
        facts.applicationName = window.owningApplication->name;
        facts.ownerProcessId = window.owningApplication->pid;
    }
    return facts;
}

Result<std::vector<WindowRecord>>
WindowCatalog::pinnableWindows(WindowServer& server, const OwnApplicationIdentity& own) {
    auto listed = server.shareableWindows(true);
    if (!listed)
        return std::unexpected(listed.error());
    std::vector<WindowRecord> kept;
    for (WindowRecord& window : *listed) {
        // Windows without an owning application are dropped here, which lets the sort and
        // menuWindows dereference owningApplication without checks.
        if (window.owningApplication && PinnableWindowPolicy::allows(pinnableFacts(window), own))
            kept.push_back(std::move(window));
    }
    // std::string compares as unsigned bytes, and UTF-8 byte order is code point order.
    std::ranges::stable_sort(kept, [](const WindowRecord& a, const WindowRecord& b) {
        const auto& aName = a.owningApplication->name;
        const auto& bName = b.owningApplication->name;
        if (aName != bName)
            return aName < bName;
        // A missing title sorts as an empty one, so it comes before any titled window of the same
        // application.
        return a.title.value_or("") < b.title.value_or("");
    });
    return kept;
}

void WindowCatalog::shareableWindows(QObject* receiver, WindowsCompletion completion) {
    // own is copied into the job because the job may run after this call returns; the server is
    // captured by reference.
    worker.submit(
        receiver, [&server = windowServer, own = own] { return pinnableWindows(server, own); },
        std::move(completion));
}

void WindowCatalog::menuWindows(int iconPixelSize, QObject* receiver,
                                MenuWindowsCompletion completion) {
    worker.submit(
        receiver,
        [&server = windowServer, own = own, iconPixelSize]() -> Result<std::vector<MenuWindow>> {
            auto windows = pinnableWindows(server, own);
            if (!windows)
                return std::unexpected(windows.error());
            // Windows of one process nearly always carry the same icon set, and a set can be
            // hundreds of kilobytes: read one window per process, and the others of a process
            // only when that one has none.
            std::map<ProcessId, std::optional<PixelImage>> byProcess;
            // Asks for the icons of the given windows in one call and stores the first non-empty
            // icon for each process; resize pads a short answer with empty entries, so indexing by
            // position stays in range.
            auto read = [&](const std::vector<const WindowRecord*>& asked) {
                std::vector<WindowId> ids;
                for (const WindowRecord* window : asked)
                    ids.push_back(window->id);
                auto icons = server.windowIcons(ids, iconPixelSize);
                icons.resize(ids.size());
                for (std::size_t i = 0; i < asked.size(); ++i) {
                    // Once a process holds an icon, later ones are ignored, so the icon of the
                    // window listed first wins.
                    auto& icon = byProcess[asked[i]->owningApplication->pid];
                    if (!icon && icons[i])
                        icon = std::move(icons[i]);
                }
            };
            std::vector<const WindowRecord*> firsts;
            std::vector<const WindowRecord*> others;
            for (const WindowRecord& window : *windows) {
                const ProcessId pid = window.owningApplication->pid;
                // try_emplace succeeds only for a process's first window, which goes to firsts;
                // later windows go to others. Example: windows A1, A2, B1 of processes A and B
                // give firsts [A1, B1] and others [A2]. Windows without a positive pid get no
                // icon.
                if (pid > 0)
                    (byProcess.try_emplace(pid).second ? firsts : others).push_back(&window);
            }
            if (!firsts.empty())
                read(firsts);
            // Only processes whose first window gave no icon keep their other windows for the
            // second read, so there are at most two reads.
            std::erase_if(others, [&](const WindowRecord* window) {
                return byProcess[window->owningApplication->pid].has_value();
            });
            if (!others.empty())
                read(others);
            std::vector<MenuWindow> rows;
            for (WindowRecord& window : *windows) {
                const ProcessId pid = window.owningApplication->pid;
                rows.push_back(
                    MenuWindow{std::move(window), pid > 0 ? byProcess[pid] : std::nullopt});
            }
            return rows;
        },
        std::move(completion));
}

void WindowCatalog::window(WindowId id, QObject* receiver, WindowCompletion completion) {
    worker.submit(
        receiver,
        [&server = windowServer, id,
         ownProcess = own.processId]() -> Result<std::optional<WindowRecord>> {
            auto found = server.shareableWindow(id);
            if (!found)
                return std::unexpected(found.error());
            // A window that is gone or off screen is an empty success, not an error.
            if (!*found || !(*found)->isOnScreen)
                return std::optional<WindowRecord>();
            if (const auto& owner = (*found)->owningApplication; owner && owner->pid == ownProcess)
                return fail(ErrorCode::permissionDenied,
                            "the window is one of Quillet's own and cannot be pinned");
            return found;
        },
        std::move(completion));
}

void WindowCatalog::thumbnail(const WindowRecord& window, Size pointSize, QObject* receiver,
                              ThumbnailCompletion completion) {
    // Twice the row size whatever the screen, each side truncated to whole pixels.
    const auto pixels = [](double points) {
        // Example: 120.4 points doubles to 240.8 and truncates to 240 pixels; negative sizes
        // become 0, and so do NaN or infinite ones.
        const double doubled = std::trunc(points * 2);
        return std::isfinite(doubled) ? std::max(doubled, 0.0) : 0.0;
    };
    // The capture service may complete on any thread, so the completion is wrapped to run on the
    // main thread, and only while the receiver exists.
    capture.thumbnail(window.id, Size{pixels(pointSize.width), pixels(pointSize.height)},
                      deliveredOnMainThread<Result<PixelImage>>(receiver, std::move(completion)));
}

QString WindowCatalog::displayName(const WindowRecord& window) {
    const QString application = window.owningApplication
                                    ? QString::fromStdString(window.owningApplication->name)
                                    : L10n::text(message("未知应用"));
    const QString title =
        window.title ? QString::fromStdString(*window.title) : L10n::text(message("无标题窗口"));
    // The two parts are joined with a spaced em dash, whatever the language.
    return application + QStringLiteral(" \u2014 ") + title;
}

} // namespace quillet
