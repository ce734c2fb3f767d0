/*
 * Captures a screen rectangle from the root window and, when some windows are to be excluded,
 * repaints the parts they cover with what lies beneath them. compose reads the root, asks
 * readStacking where the excluded frames and the other windows are, and for each hidden area
 * paints the root background pixmap (or black) and then the overlapping windows from their
 * WindowSource pictures. Windows taken from the registry for this are kept in `underneath` until
 * keepUnderneath, forget or the destructor gives each back once.
 */
#include "platform/x11/capture/DisplayComposer.h"

#include "platform/x11/XReply.h"
#include "platform/x11/capture/FrameScaler.h"

#include <algorithm>
#include <cstring>

namespace quillet {

namespace {

// XIDs have 29 bits; the setup's mask covers the part a client chooses itself.
constexpr std::uint32_t xidBits = 0x1fffffff;

// Copies the whole source into the frame at (x, y), 4 bytes per pixel, with no clipping, so the
// caller must keep the source inside the frame; a source 100 pixels wide copies 400 bytes per row.
void blit(PixelImage::Writable& frame, const RawImage& source, int x, int y) {
    const std::size_t rowBytes = std::size_t(source.width) * 4;
    for (int row = 0; row < source.height; ++row) {
        std::memcpy(frame.bytes + frame.image.stride * std::size_t(y + row) + std::size_t(x) * 4,
                    source.data + source.stride * std::size_t(row), rowBytes);
    }
}

// `area` is in frame coordinates, not root coordinates.
void fillBlack(PixelImage::Writable& frame, PixelRect area) {
    for (int row = area.y; row < area.maxY(); ++row) {
        std::memset(frame.bytes + frame.image.stride * std::size_t(row) + std::size_t(area.x) * 4,
                    0, std::size_t(area.width) * 4);
    }
}

} // namespace

// With a resource_id_mask of 0x001fffff, clientBits is 0x1fe00000: only the XID bits that the mask
// does not cover.
DisplayComposer::DisplayComposer(xcb_connection_t* connection, xcb_window_t root, int rootDepth,
                                 PixelRect rect, std::vector<WindowId> excluded,
                                 WindowRegistry& registry, xcb_atom_t rootPixmapAtom)
    : c(connection), rootWindow(root), rootDepth(rootDepth), rect(rect),
      excluded(std::move(excluded)), registry(registry), rootPixmapAtom(rootPixmapAtom),
      clientBits(~xcb_get_setup(connection)->resource_id_mask & xidBits) {}

// Releases every window still held underneath.
DisplayComposer::~DisplayComposer() {
    keepUnderneath({});
}

// Damage that lies wholly inside one area excluded at the last compose cannot change the frame,
// because that area gets repainted. With no excluded windows, any overlap with the rectangle
// counts.
bool DisplayComposer::isAffectedBy(PixelRect area) const {
    const PixelRect inside = area.intersection(rect);
    if (inside.isEmpty()) {
        return false;
    }
    return std::ranges::none_of(lastExcludedAreas, [&](const PixelRect& hidden) {
        return hidden.intersection(inside) == inside;
    });
}

void DisplayComposer::forget(xcb_window_t window) {
    // The window is released only if it was held, so calling this twice releases it once.
    if (underneath.erase(window) > 0) {
        registry.release(window);
    }
}

void DisplayComposer::keepUnderneath(const std::set<xcb_window_t>& windows) {
    for (auto it = underneath.begin(); it != underneath.end();) {
        if (windows.contains(*it)) {
            ++it;
        } else {
            registry.release(*it);
            it = underneath.erase(it);
        }
    }
}

// Walks up the parents until the parent is the root, one round trip per level. A failed query,
// such as for a destroyed window, gives XCB_NONE.
xcb_window_t DisplayComposer::topLevelOf(WindowId window) {
    xcb_window_t current = window;
    for (;;) {
        XReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, current), nullptr));
        if (!tree) {
            return XCB_NONE;
        }
        if (tree->parent == rootWindow || tree->parent == XCB_NONE) {
            return current;
        }
        current = tree->parent;
    }
}

Result<DisplayComposer::Stacking> DisplayComposer::readStacking() {
    XReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, rootWindow), nullptr));
    if (!tree) {
        return fail(ErrorCode::unavailable, "the X server connection was lost");
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const std::vector<xcb_window_t> bottomToTop(
        children, children + xcb_query_tree_children_length(tree.get()));

    // Our windows sit in window manager frames; those frames are what the stacking lists.
    std::set<xcb_window_t> excludedFrames;
    for (WindowId id : excluded) {
        // A cached top level is reused only while it is still a child of the root. Otherwise it is
        // looked up again, which also retries a cached XCB_NONE.
        auto known = excludedTopLevels.find(id);
        if (known == excludedTopLevels.end() ||
            std::ranges::find(bottomToTop, known->second) == bottomToTop.end()) {
            const xcb_window_t top = topLevelOf(id);
            known = excludedTopLevels.insert_or_assign(id, top).first;
        }
        if (known->second != XCB_NONE) {
            excludedFrames.insert(known->second);
        }
    }

    struct Pending {
        xcb_window_t window;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
    };
    // Asked for all at once and answered in one round trip.
    std::vector<Pending> pending;
    pending.reserve(bottomToTop.size());
    for (xcb_window_t window : bottomToTop) {
        pending.push_back(
            {window, xcb_get_window_attributes(c, window), xcb_get_geometry(c, window)});
    }
    Stacking stacking;
    for (const Pending& p : pending) {
        XReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, p.attributes, nullptr));
        XReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, p.geometry, nullptr));
        // Children whose replies failed, that are not viewable, or that are input-only are
        // skipped.
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) {
            continue;
        }
        // The border is excluded: a window at x 10 with border 2 starts its inside at 12, and its
        // width and height already leave the border out.
        const PixelRect area{geometry->x + geometry->border_width,
                             geometry->y + geometry->border_width, geometry->width,
                             geometry->height};
        const PixelRect inside = area.intersection(rect);
        if (inside.isEmpty()) {
            continue;
        }
        // Excluded frames keep only their clipped part, but other windows keep their full area,
        // because paintWindow needs their origin. Children whose XID has none of the clientBits
        // set are left out.
        if (excludedFrames.contains(p.window)) {
            stacking.excludedAreas.push_back(inside);
        } else if ((p.window & clientBits) != 0) {
            stacking.others.push_back({p.window, area});
        }
    }
    return stacking;
}

Result<FramePictures> DisplayComposer::compose(ImageReader& reader, PixelSize size,
                                               PixelSize secondary) {
    auto screen = reader.read(rootWindow, rect, rootDepth);
    if (!screen) {
        return std::unexpected(screen.error());
    }
    // With nothing excluded, the stacking is never queried.
    if (excluded.empty()) {
        return framePictures(*screen, size, secondary);
    }
    auto stacking = readStacking();
    if (!stacking) {
        return std::unexpected(stacking.error());
    }
    // Kept for isAffectedBy.
    lastExcludedAreas = stacking->excludedAreas;
    // No excluded window is visible in the rectangle, so every held window is given back.
    if (stacking->excludedAreas.empty()) {
        keepUnderneath({});
        return framePictures(*screen, size, secondary);
    }

    auto frame = PixelImage::allocate(rect.width, rect.height,
                                      rootDepth == 32 ? PixelFormat::bgra32Premultiplied
                                                      : PixelFormat::bgrx32);
    blit(frame, *screen, 0, 0);
    std::set<xcb_window_t> used;
    // For each hidden area the background goes in first, then the overlapping windows in
    // bottom-to-top order, so higher windows overwrite lower ones. Held windows that were not
    // painted this time are released afterwards.
    for (const PixelRect& hidden : stacking->excludedAreas) {
        paintBackground(reader, frame, hidden);
        for (const Placed& placed : stacking->others) {
            if (!placed.area.intersection(hidden).isEmpty()) {
                used.insert(placed.window);
                paintWindow(reader, frame, placed, hidden);
            }
        }
    }
    keepUnderneath(used);
    const RawImage whole{frame.bytes, frame.image.width, frame.image.height, frame.image.stride,
                         rootDepth};
    return framePictures(whole, size, secondary);
}

void DisplayComposer::paintBackground(ImageReader& reader, PixelImage::Writable& frame,
                                      PixelRect area) {
    // From root to frame coordinates: with the rectangle at (100, 50), an area at (120, 60) lands
    // at (20, 10).
    const PixelRect local = area.offsetBy(-rect.x, -rect.y);
    // One 32-bit item of type PIXMAP is read from the root. The background pixmap is then read at
    // the same root-coordinate area. If the property is absent or the read fails, the area is
    // filled with black.
    XReply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        c, xcb_get_property(c, 0, rootWindow, rootPixmapAtom, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    if (property && property->format == 32 && xcb_get_property_value_length(property.get()) >= 4) {
        const auto pixmap =
            *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(property.get()));
        if (auto background = reader.read(pixmap, area, rootDepth)) {
            blit(frame, *background, local.x, local.y);
            return;
        }
    }
    fillBlack(frame, local);
}

void DisplayComposer::paintWindow(ImageReader& reader, PixelImage::Writable& frame,
                                  const Placed& placed, PixelRect area) {
    WindowSource* source = nullptr;
    // A window acquired here is recorded so that it is released later. If acquire returns null,
    // nothing is recorded and the window is simply not painted.
    if (underneath.contains(placed.window)) {
        source = registry.find(placed.window);
    } else if ((source = registry.acquire(placed.window)) != nullptr) {
        underneath.insert(placed.window);
    }
    if (source == nullptr) {
        return;
    }
    auto picture = source->picture();
    if (!picture) {
        return;
    }
    const PixelRect visible = placed.area.intersection(area);
    // From root coordinates to the pixmap's: the client rectangle is where the window's inside
    // starts in its pixmap.
    const PixelRect inPixmap =
        visible.offsetBy(picture->client.x - placed.area.x, picture->client.y - placed.area.y);
    // For a window at x 200 with its client at x 5, a visible part starting at x 210 is read from
    // pixmap x 15.
    auto pixels = reader.read(picture->pixmap, inPixmap, picture->depth);
    if (!pixels) {
        // If the read fails, the source is marked stale and that part keeps whatever was painted
        // below it.
        source->markStale();
        return;
    }
    blit(frame, *pixels, visible.x - rect.x, visible.y - rect.y);
}

} // namespace quillet
