// The calls of the fake platform that a test can make fail (FakeDesktop::failCalls), one
// for each "service.method" of the call log that can fail. A closed list, so a misspelt
// call does not compile instead of silently failing nothing.
#pragma once

namespace quillet {

enum class FakeCall {
    windowServerWindowList,
    windowServerWindowInfo,
    windowServerShareableWindows,
    windowServerShareableWindow,
    windowServerObserveWindowListChanges,
    captureStartStream,
    captureThumbnail,
    accessibilityWindows,
    accessibilityFocusedWindow,
    accessibilityPosition,
    accessibilitySize,
    accessibilitySetPosition,
    accessibilitySetSize,
    accessibilityTitle,
    accessibilityIsMinimized,
    accessibilitySetMinimized,
    accessibilityRaise,
    accessibilityObserveDestruction,
    accessibilityObserveDesktopPlacement,
    workspaceActivate,
    workspaceOpenUrl,
    hotKeysRegister,
    keyMonitorStart,
    eventPosterPostScroll,
    loginItemsRegister,
    loginItemsUnregister,
    httpGet,
    floatingPanelsConfigurePanel,
    windowStackFrontToBack,
    overlayWindowsSetInputArea,
    overlayWindowsSetVisibleArea,
    overlayWindowsGrabInput,
    overlayWindowsScreenSnapshot,
};

} // namespace quillet
