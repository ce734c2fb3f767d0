// What a global shortcut (or a command-line request) asks the application controller to do.
// Only temporaryHide carries data: whether its shortcut went down (true) or up (false).
#pragma once

namespace quillet {

struct GlobalShortcutAction {
    enum class Kind {
        temporaryHide,
        pinFrontmost,
        pinRegion,
        togglePanels,
        toggleCapture,
        closePanels,
        arrangePanels,
        cyclePlacement,
        locateCursor,
        dismissPreviews,
    };

    Kind kind = Kind::pinFrontmost;
    bool held = false; // meaningful for temporaryHide only; false for every other kind

    static constexpr GlobalShortcutAction temporaryHide(bool isHeld) {
        return GlobalShortcutAction{Kind::temporaryHide, isHeld};
    }
    static constexpr GlobalShortcutAction pinFrontmost() { return {Kind::pinFrontmost}; }
    static constexpr GlobalShortcutAction pinRegion() { return {Kind::pinRegion}; }
    static constexpr GlobalShortcutAction togglePanels() { return {Kind::togglePanels}; }
    static constexpr GlobalShortcutAction toggleCapture() { return {Kind::toggleCapture}; }
    static constexpr GlobalShortcutAction closePanels() { return {Kind::closePanels}; }
    static constexpr GlobalShortcutAction arrangePanels() { return {Kind::arrangePanels}; }
    static constexpr GlobalShortcutAction cyclePlacement() { return {Kind::cyclePlacement}; }
    static constexpr GlobalShortcutAction locateCursor() { return {Kind::locateCursor}; }
    static constexpr GlobalShortcutAction dismissPreviews() { return {Kind::dismissPreviews}; }

    friend constexpr bool operator==(const GlobalShortcutAction&,
                                     const GlobalShortcutAction&) = default;
};

} // namespace quillet
