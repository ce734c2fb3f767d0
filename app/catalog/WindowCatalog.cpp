#include "app/catalog/WindowCatalog.h"

#include "app/catalog/MainThreadDelivery.h"
#include "app/localization/L10n.h"

#include <algorithm>
#include <cmath>

namespace quillet {

WindowCatalog::WindowCatalog(WindowServer& windowServer, CaptureService& capture,
                             SerialWorker& worker, OwnApplicationIdentity own)
    : windowServer(windowServer), capture(capture), worker(worker), own(std::move(own)) {}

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

void WindowCatalog::shareableWindows(QObject* receiver, WindowsCompletion completion) {
    worker.submit(
        receiver,
        [&server = windowServer, own = own]() -> Result<std::vector<WindowRecord>> {
            auto listed = server.shareableWindows(true);
            if (!listed)
                return std::unexpected(listed.error());
            std::vector<WindowRecord> kept;
            for (WindowRecord& window : *listed) {
                if (window.owningApplication &&
                    PinnableWindowPolicy::allows(pinnableFacts(window), own))
                    kept.push_back(std::move(window));
            }
            // std::string compares as unsigned bytes, and UTF-8 byte order is code point order.
            std::ranges::stable_sort(kept, [](const WindowRecord& a, const WindowRecord& b) {
                const auto& aName = a.owningApplication->name;
                const auto& bName = b.owningApplication->name;
                if (aName != bName)
                    return aName < bName;
                return a.title.value_or("") < b.title.value_or("");
            });
            return kept;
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
        const double doubled = std::trunc(points * 2);
        return std::isfinite(doubled) ? std::max(doubled, 0.0) : 0.0;
    };
    capture.thumbnail(window.id, Size{pixels(pointSize.width), pixels(pointSize.height)},
                      deliveredOnMainThread<Result<PixelImage>>(receiver, std::move(completion)));
}

QString WindowCatalog::displayName(const WindowRecord& window) {
    const QString application = window.owningApplication
                                    ? QString::fromStdString(window.owningApplication->name)
                                    : L10n::text(message("未知应用"));
    const QString title =
        window.title ? QString::fromStdString(*window.title) : L10n::text(message("无标题窗口"));
    return application + QStringLiteral(" \u2014 ") + title;
}

} // namespace quillet
