// Which windows can be pinned, the window with a given id, a window's label and its
// still thumbnail. Nothing is cached: every query asks the window server or the capture
// service again. The queries run off the main thread (on the shared lookup worker, or
// inside the capture service) and answer on the main thread, to a receiver held weakly.
// Failures of the services are handed on unchanged; callers word them.
#pragma once

#include "app/catalog/SerialWorker.h"
#include "core/catalog/PinnableWindowPolicy.h"
#include "core/common/Result.h"
#include "core/geometry/Size.h"
#include "platform/CaptureService.h"
#include "platform/PixelImage.h"
#include "platform/WindowServer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quillet {

class WindowCatalog {
public:
    using WindowsCompletion = std::function<void(Result<std::vector<WindowRecord>>)>;
    using WindowCompletion = std::function<void(Result<std::optional<WindowRecord>>)>;
    using ThumbnailCompletion = std::function<void(Result<PixelImage>)>;

    // A window of the status menu with its application's icon.
    struct MenuWindow {
        WindowRecord window;
        std::optional<PixelImage> icon;
    };
    using MenuWindowsCompletion = std::function<void(Result<std::vector<MenuWindow>>)>;

    // This program's bundle identifier; its process id comes from the caller.
    static constexpr const char* ownBundleIdentifier = "quillet";

    WindowCatalog(WindowServer& windowServer, CaptureService& capture, SerialWorker& worker,
                  OwnApplicationIdentity own);

    // The pinnable on-screen windows, sorted by application name, then title (by Unicode
    // scalar values, so "Z" comes before "a"); equal ones keep the window server's order.
    void shareableWindows(QObject* receiver, WindowsCompletion completion);
    // shareableWindows, each with the icon of its application at `iconPixelSize`: the first
    // icon among the listed windows of its process, none without a process. One window list
    // and the icons read by window id, at most two reads, all on the lookup worker.
    void menuWindows(int iconPixelSize, QObject* receiver, MenuWindowsCompletion completion);
    // The shareable on-screen window with this id, pinnable or not; nothing when it is not
    // on screen (any more). A window of this program (a mini window) fails with
    // permissionDenied: pinning one would make a mini window of a mini window.
    void window(WindowId id, QObject* receiver, WindowCompletion completion);
    // A still picture of the window, at twice `pointSize` in pixels.
    void thumbnail(const WindowRecord& window, Size pointSize, QObject* receiver,
                   ThumbnailCompletion completion);

    // "Application — Title", with the catalog's words for a missing application or title.
    static QString displayName(const WindowRecord& window);

    // The policy's view of a shareable window, for callers that apply the policy
    // themselves (the pin button).
    static PinnableWindowFacts pinnableFacts(const WindowRecord& window);

private:
    static Result<std::vector<WindowRecord>> pinnableWindows(WindowServer& server,
                                                             const OwnApplicationIdentity& own);

    WindowServer& windowServer;
    CaptureService& capture;
    SerialWorker& worker;
    OwnApplicationIdentity own;
};

} // namespace quillet
