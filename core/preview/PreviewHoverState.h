// One mini window's side of the preview hover: whether the pointer is over the mini window or
// over its preview, the suppression after the dismiss-previews action (Escape) that lasts until
// the pointer has left both, and what a change of either means for the preview.
#pragma once

namespace quillet {

enum class PreviewHoverSurface {
    miniWindow,
    preview,
};

// What the preview does next.
struct PreviewVisibilityStep {
    enum class Action {
        // Nothing to do: the preview already shows for a hovered mini window.
        keep,
        // Hide it now (previews on hover are switched off).
        hideNow,
        // Show it after `delay` seconds; at once, synchronously, when `delay` is 0.
        show,
        // Hide it after `delay` seconds unless the pointer comes back.
        hideLater,
    };

    Action action = Action::keep;
    double delay = 0;
    // Fade in: only a preview that was waited for fades; one shown at once just appears.
    bool animated = false;

    friend bool operator==(const PreviewVisibilityStep&, const PreviewVisibilityStep&) = default;
};

class PreviewHoverState {
public:
    bool miniWindowHovering() const { return miniWindow; }
    bool previewHovering() const { return preview; }
    bool isHovering() const { return miniWindow || preview; }
    bool isDismissedByEscape() const { return dismissedByEscape; }

    // A view reports the pointer entering or leaving it. Leaving with the other surface not
    // hovered either ends an Escape suppression; while suppressed, hovering does not count.
    void hoverChanged(PreviewHoverSurface surface, bool hovering);
    // The geometry poll's view of where the pointer is. Returns true when the flags changed:
    // the caller then shows the toolbar exactly when the pointer is over the mini window and
    // takes the next step. While suppressed, being over either window clears both flags and
    // changes nothing else.
    bool reconcile(bool inMiniWindow, bool inPreview);
    // The dismiss-previews action hid this mini window's visible preview.
    void dismissByEscape();
    // The preview went for another reason (another preview shows, the source came forward,
    // the mini window was hidden).
    void clearHovering();

    // `delay`: the seconds a hovered mini window waits (the session's answer); negative counts
    // as 0.
    PreviewVisibilityStep nextStep(bool previewOnHoverEnabled, bool previewVisible,
                                   double delay) const;

private:
    bool miniWindow = false;
    bool preview = false;
    bool dismissedByEscape = false;
};

} // namespace quillet
