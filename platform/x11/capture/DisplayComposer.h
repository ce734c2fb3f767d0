// The picture of a rectangle of the screen without some windows (our own mini windows, previews
// and overlays).
//
// The screen is read as it is shown (the root, so menus, tooltips and anything a compositing
// manager draws are there, and an uncovered rectangle costs one read). Only where an excluded
// window lies inside the rectangle is the picture built again: the root's background pixmap
// (black when the desktop sets none), then every other top-level window that reaches into that
// area, bottom to top, from its own redirected pixmap. Those windows are watched (and
// redirected) only while they reach under an excluded one; their damage counts as a change of
// the rectangle, since the root does not see drawing hidden under our panels.
#pragma once

#include "core/common/Result.h"
#include "platform/Identifiers.h"
#include "platform/PixelImage.h"
#include "platform/x11/capture/FrameScaler.h"
#include "platform/x11/capture/ImageReader.h"
#include "platform/x11/capture/WindowSource.h"

#include <xcb/xcb.h>

#include <map>
#include <set>
#include <vector>

namespace quillet {

// The capture thread's shared window watches, counted by user.
class WindowRegistry {
public:
    virtual ~WindowRegistry() = default;
    // Nothing when the window cannot be watched (gone, input-only, odd depth).
    virtual WindowSource* acquire(xcb_window_t window) = 0;
    // A window already held; nothing when it is not.
    virtual WindowSource* find(xcb_window_t window) = 0;
    virtual void release(xcb_window_t window) = 0;
};

class DisplayComposer {
public:
    // `rootDepth` is 24 or 32 (the thread refuses display capture on other screens).
    DisplayComposer(xcb_connection_t* connection, xcb_window_t root, int rootDepth, PixelRect rect,
                    std::vector<WindowId> excluded, WindowRegistry& registry,
                    xcb_atom_t rootPixmapAtom);
    DisplayComposer(const DisplayComposer&) = delete;
    DisplayComposer& operator=(const DisplayComposer&) = delete;
    ~DisplayComposer();

    // The rectangle's picture at the stream's output sizes (see framePictures).
    Result<FramePictures> compose(ImageReader& reader, PixelSize size, PixelSize secondary);

    // Whether a change of the screen in `area` (root coordinates) can change this picture:
    // it reaches into the rectangle and not only where an excluded window was last seen.
    bool isAffectedBy(PixelRect area) const;
    // Whether changes of `window` change this picture (it is drawn from it).
    bool draws(xcb_window_t window) const { return underneath.contains(window); }
    // `window` was destroyed; it is no longer drawn from.
    void forget(xcb_window_t window);

private:
    struct Placed {
        xcb_window_t window = XCB_NONE;
        // Root coordinates of the window's inside (its border left out).
        PixelRect area;
    };
    // The excluded windows and the others, bottom to top, as they are now.
    struct Stacking {
        std::vector<PixelRect> excludedAreas;
        std::vector<Placed> others;
    };
    Result<Stacking> readStacking();
    xcb_window_t topLevelOf(WindowId window);
    void paintBackground(ImageReader& reader, PixelImage::Writable& frame, PixelRect area);
    void paintWindow(ImageReader& reader, PixelImage::Writable& frame, const Placed& placed,
                     PixelRect area);
    void keepUnderneath(const std::set<xcb_window_t>& windows);

    xcb_connection_t* c;
    xcb_window_t rootWindow;
    int rootDepth;
    PixelRect rect;
    std::vector<WindowId> excluded;
    std::map<WindowId, xcb_window_t> excludedTopLevels;
    WindowRegistry& registry;
    xcb_atom_t rootPixmapAtom;
    std::set<xcb_window_t> underneath;
    std::vector<PixelRect> lastExcludedAreas;
    // The part of an XID that names the client that made it; the server's own windows (the
    // compositing overlay) have none and are never drawn from.
    std::uint32_t clientBits;
};

} // namespace quillet
