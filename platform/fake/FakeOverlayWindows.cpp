/*
 * Each OverlayWindows call is recorded on the fake desktop first. It is then checked against any
 * failure the test injected for that call. Only when no failure is pending does the request reach
 * the desktop's overlay hub. A failed call therefore still appears in the record but leaves the
 * hub unchanged.
 */
#include "platform/fake/FakeOverlayWindows.h"

#include "platform/fake/CallText.h"
#include "platform/fake/FakeDesktop.h"

namespace quillet {

Status FakeOverlayWindows::setInputArea(WindowId window, const std::vector<Rect>& areas) {
    desktop.record(callText("overlayWindows.setInputArea", window, areas.size()));
    if (auto failure = desktop.injectedFailure(FakeCall::overlayWindowsSetInputArea))
        return std::unexpected(*failure);
    desktop.overlays().setInputArea(window, areas);
    return {};
}

Status FakeOverlayWindows::setVisibleArea(WindowId window,
                                          const std::optional<std::vector<Rect>>& areas) {
    // An absent area is recorded with a count of zero, the same as an empty list.
    desktop.record(callText("overlayWindows.setVisibleArea", window, areas ? areas->size() : 0));
    if (auto failure = desktop.injectedFailure(FakeCall::overlayWindowsSetVisibleArea))
        return std::unexpected(*failure);
    desktop.overlays().setVisibleArea(window, areas);
    return {};
}

Status FakeOverlayWindows::grabInput(WindowId window) {
    desktop.record(callText("overlayWindows.grabInput", window));
    if (auto failure = desktop.injectedFailure(FakeCall::overlayWindowsGrabInput))
        return std::unexpected(*failure);
    desktop.overlays().setInputGrab(window);
    return {};
}

// Release has no injected failure: it records the call and clears the grab every time.
void FakeOverlayWindows::releaseInput() {
    desktop.record("overlayWindows.releaseInput");
    desktop.overlays().setInputGrab(std::nullopt);
}

Result<PixelImage> FakeOverlayWindows::screenSnapshot(const Rect& rect) {
    desktop.record(callText("overlayWindows.screenSnapshot", rect));
    if (auto failure = desktop.injectedFailure(FakeCall::overlayWindowsScreenSnapshot))
        return std::unexpected(*failure);
    const auto screens = desktop.screens();
    if (screens.empty())
        return fail(ErrorCode::unavailable, "there is no screen");
    // The snapshot is always painted against the first listed screen. When the desktop gives no
    // picture, the error matches the no-screen case.
    if (auto picture = desktop.displayPicture(screens.front().id, rect, {}))
        return *picture;
    return fail(ErrorCode::unavailable, "there is no screen");
}

} // namespace quillet
