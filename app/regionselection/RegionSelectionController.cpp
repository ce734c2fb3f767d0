/*
 * Runs one region selection at a time: lists the windows (optionally through the catalog), builds
 * a SelectionOverlay spanning every screen, grabs input, and waits for the overlay to report a
 * selection or a cancel. Every ending goes through finish(), which bumps the generation, drops the
 * screen-change subscription, releases input, schedules the overlay's deletion and calls the
 * completion once. Without a compositing manager the overlay gets a snapshot of the screens to
 * paint instead of being see-through.
 */
#include "app/regionselection/RegionSelectionController.h"

#include "app/catalog/WindowPresentationLevels.h"
#include "core/geometry/CoordinateSpaces.h"
#include "core/regionselection/RegionSelectionGeometry.h"
#include "platform/OverlayWindows.h"
#include "platform/Screens.h"
#include "platform/WindowServer.h"

#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

namespace quillet {

namespace {

// Needs at least one screen; begin() returns before this when the list is empty.
Rect boundingBox(const std::vector<SelectionOverlay::ScreenArea>& screens) {
    double left = screens.front().frame.minX();
    double top = screens.front().frame.minY();
    double right = screens.front().frame.maxX();
    double bottom = screens.front().frame.maxY();
    for (const auto& screen : screens) {
        left = std::min(left, screen.frame.minX());
        top = std::min(top, screen.frame.minY());
        right = std::max(right, screen.frame.maxX());
        bottom = std::max(bottom, screen.frame.maxY());
    }
    // Screens at (0, 0, 1920, 1080) and (1920, 0, 1280, 1024) give (0, 0, 3200, 1080).
    return {left, top, right - left, bottom - top};
}

double overlapArea(const Rect& a, const Rect& b) {
    const auto overlap = a.intersection(b);
    // Rectangles that do not meet overlap by 0.
    return overlap ? overlap->width * overlap->height : 0;
}

QImage imageOf(const PixelImage& picture) {
    // bgrx32 has no alpha, so RGB32; any other format is read as premultiplied ARGB.
    const auto format = picture.format == PixelFormat::bgrx32 ? QImage::Format_RGB32
                                                              : QImage::Format_ARGB32_Premultiplied;
    return QImage(picture.pixels.get(), picture.width, picture.height, qsizetype(picture.stride),
                  format)
        .copy();
}

} // namespace

RegionSelectionController::RegionSelectionController(RegionSelectionServices selectionServices)
    : services(std::move(selectionServices)) {}

RegionSelectionController::~RegionSelectionController() {
    end();
}

void RegionSelectionController::begin(WindowCatalog& catalog, Completion done) {
    // A selection still running ends as cancelled before this one starts.
    finish({RegionSelectionOutcome::Ending::cancelled});
    completion = std::move(done);
    // The answer is used only if no later begin or finish has bumped the generation since.
    const std::uint64_t query = ++generation;
    catalog.shareableWindows(this, [this, query](Result<std::vector<WindowRecord>> windows) {
        // A newer selection, or end(), came first.
        if (query != generation || !completion)
            return;
        if (!windows) {
            std::fprintf(stderr,
                         "quillet: the windows for a region selection could not be "
                         "listed: %s\n",
                         windows.error().description.c_str());
            finish({RegionSelectionOutcome::Ending::nothingToSelect});
            return;
        }
        // The completion is taken out first: the inner begin() starts with finish(), which would
        // otherwise call it as cancelled.
        Completion pending = std::exchange(completion, {});
        begin(std::move(*windows), std::move(pending));
    });
}

void RegionSelectionController::begin(std::vector<WindowRecord> windows, Completion done) {
    finish({RegionSelectionOutcome::Ending::cancelled});
    completion = std::move(done);
    ++generation;

    const std::vector<Screen> screenList = services.screens.screens();
    if (windows.empty() || screenList.empty()) {
        finish({RegionSelectionOutcome::Ending::nothingToSelect});
        return;
    }
    const double primaryMaxY = services.screens.primaryMaxY();
    std::vector<SelectionOverlay::ScreenArea> screens;
    for (const Screen& screen : screenList)
        screens.push_back({screen.id, windowServerRectFromScreen(screen.frame, primaryMaxY)});
    const Rect bounds = boundingBox(screens);
    const bool compositor = services.compositorRunning && services.compositorRunning();

    overlayWindow.reset(new SelectionOverlay(bounds, std::move(screens),
                                             measure(std::move(windows)),
                                             compositor ? std::nullopt : snapshot(bounds)));
    SelectionOverlay& overlay = *overlayWindow;
    WindowPresentationLevels::setOverlayLevel(overlay, WindowPresentationLevels::overlay);
    // See-through only where a compositing manager can show it so.
    overlay.setAttribute(Qt::WA_TranslucentBackground, compositor);
    overlay.setAttribute(Qt::WA_ShowWithoutActivating);
    overlay.setWindowTitle(QStringLiteral("Quillet"));
    // The bounds are truncated to whole pixels for Qt.
    overlay.setGeometry(int(bounds.x), int(bounds.y), int(bounds.width), int(bounds.height));
    overlay.onCancel = [this] { finish({RegionSelectionOutcome::Ending::cancelled}); };
    overlay.onSelection = [this](const SelectionOverlay::Candidate& window, const Rect& rect) {
        selectionMade(window, rect);
    };
    WindowPresentationLevels::orderFront(overlay);

    // The overlay is already in front here, so it is hidden and dropped before the completion
    // hears why.
    if (auto grabbed = services.overlayWindows.grabInput(WindowId(overlay.winId())); !grabbed) {
        std::fprintf(stderr, "quillet: a region cannot be selected: %s\n",
                     grabbed.error().description.c_str());
        // Nothing was taken, so there is nothing to give back.
        overlayWindow->hide();
        overlayWindow.reset();
        finish({RegionSelectionOutcome::Ending::inputUnavailable, std::nullopt,
                message("无法开始框选区域：%@", grabbed.error().description)});
        return;
    }
    overlay.setFocus();
    if (const auto pointer = services.screens.pointerLocation())
        overlay.updateHover(windowServerPointFromScreen(*pointer, primaryMaxY));
    // The overlay and its snapshot were made for the screens as they were.
    QPointer<RegionSelectionController> self(this);
    // The QPointer makes the callback do nothing once the controller is gone.
    screenChanges = services.screens.observeChanges([self] {
        if (self)
            self->finish({RegionSelectionOutcome::Ending::cancelled});
    });
}

void RegionSelectionController::end() {
    finish({RegionSelectionOutcome::Ending::cancelled});
}

std::vector<SelectionOverlay::Candidate>
RegionSelectionController::measure(std::vector<WindowRecord> windows) {
    // One read gives both the stacking order and every frame.
    std::map<WindowId, std::pair<std::size_t, Rect>> listed;
    // When the list cannot be read, the map stays empty: every window keeps its record's frame and
    // sorts last.
    if (auto list = services.windowServer.windowList(WindowListScope::onScreen)) {
        for (std::size_t i = 0; i < list->size(); ++i)
            listed.try_emplace((*list)[i].id, i, (*list)[i].frame);
    }
    std::vector<SelectionOverlay::Candidate> candidates;
    std::vector<std::size_t> order;
    for (WindowRecord& window : windows) {
        const auto found = listed.find(window.id);
        Rect frame = window.frame;
        // One past the last listed position, so an unlisted window sorts after all listed ones.
        std::size_t position = listed.size();
        if (found != listed.end()) {
            position = found->second.first;
            // An empty listed frame falls back to the record's frame.
            if (!found->second.second.isEmpty())
                frame = found->second.second;
        }
        candidates.push_back({std::move(window), frame});
        order.push_back(position);
    }
    // Front to back; windows the list did not have come last, in the order given.
    std::vector<std::size_t> indices(candidates.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    // Positions 5, 1 and unlisted give the order 1, 5, unlisted; equal positions keep the given
    // order.
    std::ranges::stable_sort(indices, {}, [&](std::size_t i) { return order[i]; });
    std::vector<SelectionOverlay::Candidate> sorted;
    sorted.reserve(candidates.size());
    for (std::size_t i : indices)
        sorted.push_back(std::move(candidates[i]));
    return sorted;
}

std::optional<QImage> RegionSelectionController::snapshot(const Rect& bounds) {
    auto picture = services.overlayWindows.screenSnapshot(bounds);
    if (!picture) {
        std::fprintf(stderr, "quillet: the screen could not be read for the region selection: %s\n",
                     picture.error().description.c_str());
        return std::nullopt;
    }
    return imageOf(*picture);
}

void RegionSelectionController::selectionMade(const SelectionOverlay::Candidate& window,
                                              const Rect& rect) {
    const auto relative = RegionSelectionGeometry::relativeRect(rect, window.frame);
    // A rectangle the geometry cannot express relative to the window ends the selection as
    // cancelled.
    if (!relative) {
        finish({RegionSelectionOutcome::Ending::cancelled});
        return;
    }
    // The display the region lies on most.
    const auto& screens = overlayWindow->screenAreas();
    // The overlay always has at least one screen; on equal overlaps the first screen listed wins.
    const auto display = std::ranges::max_element(
        screens, {}, [&](const auto& screen) { return overlapArea(screen.frame, rect); });
    finish({RegionSelectionOutcome::Ending::selected,
            ScreenRegion{display->id, rect, window.window, *relative}});
}

void RegionSelectionController::finish(RegionSelectionOutcome outcome) {
    // A catalog answer still on its way belongs to a selection that is over.
    ++generation;
    screenChanges.reset();
    if (overlayWindow) {
        // Input is given back before the overlay is hidden.
        services.overlayWindows.releaseInput();
        overlayWindow->hide();
        // Possibly from inside one of its own event handlers.
        overlayWindow.reset();
    }
    // The completion is cleared before it is called, so a new selection it begins keeps its own
    // completion and this one cannot run twice.
    if (Completion done = std::exchange(completion, {}))
        done(std::move(outcome));
}

} // namespace quillet
