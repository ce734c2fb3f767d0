/*
 * Runs capture on a thread of its own that handles the X connection's events. Other threads post
 * start, release, refresh and thumbnail requests to a queue. run() takes those requests, handles
 * pending X events, and grabs a frame for each dirty stream that is due. It then sleeps in ppoll
 * on the queue and the X socket until a request, an event or the next due grab. Damage and
 * structure events mark streams dirty through windowChanged and rootDamaged. Streams on the same
 * window share one WindowSource, counted by watch and release, and all display streams share one
 * root damage object.
 */
#include "platform/x11/capture/CaptureThread.h"

#include "core/capture/FrameFit.h"
#include "core/capture/GrabGrid.h"
#include "core/geometry/RelativeCrop.h"
#include "platform/x11/XReply.h"
#include "platform/x11/capture/FrameScaler.h"
#include "platform/x11/capture/X11CaptureStream.h"

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quillet {

namespace {

// Rounds each side to whole pixels, with at least one pixel each way: a width of 0.4 rounds to 0
// and is raised to 1.
PixelSize pixelSizeOf(Size size) {
    if (size.isEmpty()) {
        return {};
    }
    return {std::max(1, int(std::lround(size.width))), std::max(1, int(std::lround(size.height)))};
}

// The frame size for a picture of `source` and a requested box: the source's own size for no
// box, else the largest size of its shape inside the box.
PixelSize fittedInto(PixelSize source, Size box) {
    if (box.isEmpty()) {
        return {};
    }
    return pixelSizeOf(FrameFit::fitted(Size{double(source.width), double(source.height)}, box));
}

// The smallest whole-pixel rectangle holding `rect`, as the server counts pixels.
PixelRect enclosingPixels(const Rect& rect) {
    const Rect whole = rect.integral();
    return {int(whole.x), int(whole.y), int(whole.width), int(whole.height)};
}

Error serverGone() {
    return {ErrorCode::unavailable, "the connection to the X server was lost"};
}

Error captureEnded() {
    return {ErrorCode::unavailable, "screen capture has ended"};
}

} // namespace

// damageEvent holds the DAMAGE extension's first event number, which handleEvent adds to
// XCB_DAMAGE_NOTIFY. It stays 0 when no extension data comes back.
CaptureThread::CaptureThread(std::shared_ptr<XConnection> connection, bool useSharedMemory)
    : x(std::move(connection)), c(x->get()), shm(c, useSharedMemory), selections(c) {
    if (const auto* damage = xcb_get_extension_data(c, &xcb_damage_id)) {
        damageEvent = damage->first_event;
    }
    // The thread is started last, so run() only sees members that are already constructed.
    thread = std::thread([this] { run(); });
}

CaptureThread::~CaptureThread() {
    // quitting is set before the wake request, so the loop leaves once it is woken and runs
    // shutDown. join waits for that to finish.
    quitting = true;
    CaptureRequest wake = WakeRequest{};
    queue->post(wake);
    thread.join();
}

void CaptureThread::run() {
    while (!quitting) {
        handleRequests();
        while (XReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
            handleEvent(*event);
        }
        // This is checked only until the first loss. After connectionLost every stream has ended,
        // and opens and thumbnails fail with serverGone.
        if (!lost && xcb_connection_has_error(c) != 0) {
            connectionLost();
        }
        const auto next = grabDue();
        // Reads wait for replies, and events that came meanwhile are queued without making
        // the socket readable: handle them before sleeping.
        if (XReply<xcb_generic_event_t> event{xcb_poll_for_queued_event(c)}) {
            handleEvent(*event);
            // Goes back to the top, so requests, socket events and due grabs are all seen again
            // before any sleep.
            continue;
        }
        xcb_flush(c);
        // While every stream waits for its next moment to be read, no event could
        // start a grab: the socket is left alone until the first of them is due, and the
        // damage that came meanwhile is read then. A source that changes every frame then
        // wakes this thread once per frame, not once for its damage and again when due.
        const auto quiet = lost ? std::nullopt : quietUntil();
        // quiet, when set, is the earliest due time over all running streams. Otherwise next is
        // the earliest due time among dirty streams that had to wait. With neither, ppoll waits
        // with no timeout.
        const auto wake = quiet ? quiet : next;
        timespec wait{};
        if (wake) {
            // A due time already past gives a zero wait, so ppoll returns at once. With 1.25 s
            // left, tv_sec is 1 and tv_nsec is 250000000.
            const auto left = std::max(Clock::duration::zero(), *wake - Clock::now());
            const auto seconds = std::chrono::floor<std::chrono::seconds>(left);
            wait.tv_sec = seconds.count();
            wait.tv_nsec = std::chrono::nanoseconds(left - seconds).count();
        }
        pollfd fds[2] = {{queue->fd(), POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
        // When the connection is lost or every stream is quiet, only the queue is polled, and X
        // events wait unread until a wake.
        ppoll(fds, lost || quiet ? 1 : 2, wake ? &wait : nullptr, nullptr);
    }
    shutDown();
}

void CaptureThread::handleRequests() {
    queue->acknowledge();
    while (auto request = queue->take()) {
        // Each request kind goes to its own handler; any other kind, such as the wake request,
        // does nothing here.
        std::visit(
            [this]<class R>(R& r) {
                if constexpr (std::is_same_v<R, StartRequest>) {
                    start(r);
                } else if constexpr (std::is_same_v<R, ReleaseRequest>) {
                    releaseStream(r.stream);
                } else if constexpr (std::is_same_v<R, RefreshRequest>) {
                    refresh(r.stream);
                } else if constexpr (std::is_same_v<R, ThumbnailRequest>) {
                    thumbnail(r);
                }
            },
            *request);
    }
}

void CaptureThread::start(StartRequest& request) {
    auto opened = open(request);
    // A failed open keeps nothing, and the completion, if any, receives the error.
    if (!opened) {
        if (request.completion) {
            request.completion(std::unexpected(opened.error()));
        }
        return;
    }
    Stream& stream = **opened;
    const std::uint64_t id = stream.control->id;
    // The reference stays valid after the move into the map, because only the owning pointer
    // moves.
    updateActivity(stream);
    streams.emplace(id, std::move(*opened));
    auto handle = std::make_shared<X11CaptureStream>(request.control, queue);
    if (request.completion) {
        request.completion(std::move(handle));
    }
}

Result<std::unique_ptr<CaptureThread::Stream>> CaptureThread::open(StartRequest& request) {
    if (lost) {
        return std::unexpected(serverGone());
    }
    auto stream = std::make_unique<Stream>(request.control, request.configuration.source, c, shm);
    if (const auto* display = std::get_if<DisplayRegionCaptureSource>(&stream->source)) {
        const xcb_screen_t& screen = x->defaultScreen();
        // Only roots of depth 24 or 32 are read.
        if (screen.root_depth != 24 && screen.root_depth != 32) {
            return fail(ErrorCode::unavailable, "the screen's colour depth cannot be captured");
        }
        const PixelRect whole{0, 0, screen.width_in_pixels, screen.height_in_pixels};
        // The region is rounded out to whole pixels and clipped to the screen: a rect at x -10
        // with width 50 becomes x 0 with width 40.
        stream->displayRect = enclosingPixels(display->rect).intersection(whole);
        if (stream->displayRect.isEmpty()) {
            return fail(ErrorCode::notFound, "the region lies outside the screen");
        }
        // One damage object on the root serves every display stream. It is created with the first
        // stream and destroyed in releaseStream once no composer is left.
        if (rootDamage == XCB_NONE) {
            rootDamage = xcb_generate_id(c);
            xcb_damage_create(c, rootDamage, x->root(), XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            rootParts = xcb_generate_id(c);
            // rootParts starts as an empty region, and rootDamaged fills it from the damage each
            // time.
            xcb_xfixes_create_region(c, rootParts, 0, nullptr);
        }
        stream->composer = std::make_unique<DisplayComposer>(
            c, x->root(), screen.root_depth, stream->displayRect, display->excludedWindows,
            static_cast<WindowRegistry&>(*this), x->atoms().get("_XROOTPMAP_ID"));
        return stream;
    }
    // Both window source kinds carry a `window` field; display sources were handled above.
    const xcb_window_t window = std::visit(
        []<class S>(const S& s) -> xcb_window_t {
            if constexpr (std::is_same_v<S, DisplayRegionCaptureSource>) {
                return XCB_NONE;
            } else {
                return s.window;
            }
        },
        stream->source);
    if (window == XCB_NONE) {
        return fail(ErrorCode::notFound, "no window was given");
    }
    // watch adds one user to the window's entry, and releaseStream gives it back.
    if (auto watched = watch(window); !watched) {
        return std::unexpected(watched.error());
    }
    stream->window = window;
    return stream;
}

void CaptureThread::releaseStream(std::uint64_t id) {
    auto found = streams.find(id);
    if (found == streams.end()) {
        return;
    }
    // The stream is taken out of the map first, so the scan for remaining composers below no
    // longer sees it.
    std::unique_ptr<Stream> stream = std::move(found->second);
    streams.erase(found);
    if (stream->window != XCB_NONE) {
        release(stream->window);
    }
    stream.reset();
    const bool anyDisplay = std::ranges::any_of(
        streams, [](const auto& entry) { return entry.second->composer != nullptr; });
    if (!anyDisplay && rootDamage != XCB_NONE) {
        xcb_damage_destroy(c, rootDamage);
        xcb_xfixes_destroy_region(c, rootParts);
        rootDamage = XCB_NONE;
        rootParts = XCB_NONE;
    }
    xcb_flush(c);
}

void CaptureThread::refresh(std::uint64_t id) {
    if (auto found = streams.find(id); found != streams.end()) {
        // This only marks the stream dirty; the next grabDue reads it once its frame time allows.
        found->second->dirty = true;
    }
}

void CaptureThread::thumbnail(ThumbnailRequest& request) {
    auto answer = [&]() -> Result<PixelImage> {
        if (lost) {
            return std::unexpected(serverGone());
        }
        const PixelSize bounds = pixelSizeOf(request.pixelSize);
        if (bounds.isEmpty()) {
            return fail(ErrorCode::invalidData, "a thumbnail needs a size");
        }
        // The thumbnail holds its watch only for this read, and release follows whether the read
        // succeeds or fails.
        auto watched = watch(request.window);
        if (!watched) {
            return std::unexpected(watched.error());
        }
        WindowSource* source = *watched;
        Result<PixelImage> result = [&]() -> Result<PixelImage> {
            auto picture = source->picture();
            if (!picture) {
                return std::unexpected(picture.error());
            }
            // This is a plain read without shared memory, separate from every stream's reader.
            SharedMemorySupport plainOnly(c, false);
            ImageReader reader(c, plainOnly);
            auto raw = reader.read(picture->pixmap, picture->client, picture->depth);
            if (!raw) {
                return std::unexpected(raw.error());
            }
            return framePicture(*raw, fitInside(picture->client.size(), bounds));
        }();
        release(request.window);
        xcb_flush(c);
        return result;
    }();
    if (request.completion) {
        request.completion(std::move(answer));
    }
}

void CaptureThread::handleEvent(const xcb_generic_event_t& event) {
    // The top bit marks events sent with SendEvent, so it is masked off to get the type.
    const std::uint8_t type = event.response_type & 0x7f;
    // Errors of requests nobody waits on: windows that vanished between an event and a
    // request about them. Their structure events say what happened; nothing is printed.
    if (type == 0) {
        for (auto& [id, stream] : streams) {
            stream->presenter.failed(reinterpret_cast<const xcb_generic_error_t&>(event));
        }
        return;
    }
    // With damageEvent at 0 (no extension data), no event number is taken as damage.
    if (damageEvent != 0 && type == damageEvent + XCB_DAMAGE_NOTIFY) {
        const auto& notify = reinterpret_cast<const xcb_damage_notify_event_t&>(event);
        if (notify.damage == rootDamage) {
            rootDamaged();
            return;
        }
        // Stops at the first watch whose damage object matches the notification.
        for (auto& [window, watch] : watches) {
            if (watch.source->damage() == notify.damage) {
                watch.source->damaged();
                windowChanged(window);
                return;
            }
        }
        return;
    }
    // Windows are collected and handled after the switch, because windowGone reaches watches.erase
    // through releaseStream and must not run while watches is being iterated.
    std::vector<xcb_window_t> changed;
    std::vector<xcb_window_t> gone;
    switch (type) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        // Window managers send synthetic configure events in root coordinates to the client;
        // the real one has already told us what changed.
        if ((event.response_type & 0x80) != 0) {
            return;
        }
        for (auto& [window, watch] : watches) {
            // concerns picks the watches this window belongs to, and configured then reports
            // whether the change counts.
            if (watch.source->concerns(configure.window) && watch.source->configured(configure)) {
                changed.push_back(window);
            }
        }
        break;
    }
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY: {
        const xcb_window_t subject =
            type == XCB_MAP_NOTIFY
                ? reinterpret_cast<const xcb_map_notify_event_t&>(event).window
                : reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window;
        for (auto& [window, watch] : watches) {
            if (watch.source->concerns(subject) && watch.source->mappedOrUnmapped()) {
                changed.push_back(window);
            }
        }
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto& reparent = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        // Reparent events are matched only by the watched window's own id.
        if (auto found = watches.find(reparent.window); found != watches.end()) {
            found->second.source->reparented();
            changed.push_back(reparent.window);
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto& destroy = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        for (auto& [window, watch] : watches) {
            if (watch.source->concerns(destroy.window)) {
                watch.source->destroyedNotify(destroy.window);
                (watch.source->isDestroyed() ? gone : changed).push_back(window);
            }
        }
        break;
    }
    default:
        break;
    }
    for (xcb_window_t window : changed) {
        windowChanged(window);
    }
    for (xcb_window_t window : gone) {
        windowGone(window);
    }
}

void CaptureThread::rootDamaged() {
    // Where the screen changed, so only the regions that show it are read again.
    xcb_damage_subtract(c, rootDamage, XCB_NONE, rootParts);
    XReply<xcb_xfixes_fetch_region_reply_t> parts(
        xcb_xfixes_fetch_region_reply(c, xcb_xfixes_fetch_region(c, rootParts), nullptr));
    // If the fetch fails, no stream is marked dirty.
    if (!parts) {
        return;
    }
    const xcb_rectangle_t* rects = xcb_xfixes_fetch_region_rectangles(parts.get());
    const int count = xcb_xfixes_fetch_region_rectangles_length(parts.get());
    for (auto& [id, stream] : streams) {
        if (!stream->composer) {
            continue;
        }
        // One affected rectangle is enough to mark the stream; the rest are skipped.
        for (int i = 0; i < count; ++i) {
            if (stream->composer->isAffectedBy(
                    {rects[i].x, rects[i].y, rects[i].width, rects[i].height})) {
                stream->dirty = true;
                updateActivity(*stream);
                break;
            }
        }
    }
}

void CaptureThread::windowChanged(xcb_window_t window) {
    for (auto& [id, stream] : streams) {
        // A display stream also counts as changed when its composer draws the window.
        if (stream->window == window || (stream->composer && stream->composer->draws(window))) {
            stream->dirty = true;
            updateActivity(*stream);
        }
    }
}

void CaptureThread::windowGone(xcb_window_t window) {
    std::vector<std::uint64_t> ended;
    for (auto& [id, stream] : streams) {
        if (stream->window == window) {
            ended.push_back(id);
        } else if (stream->composer && stream->composer->draws(window)) {
            // Display streams stay alive: the composer drops the window and the next frame is
            // drawn without it.
            stream->composer->forget(window);
            stream->dirty = true;
        }
    }
    // The ids are collected first, because releaseStream erases from streams.
    for (std::uint64_t id : ended) {
        // The handle may still be held, but the window id may be reused by a new window: the
        // stream ends here, and nothing of it is read again.
        streams.at(id)->control->end({ErrorCode::notFound, "the window was closed"});
        releaseStream(id);
    }
}

namespace {

std::chrono::steady_clock::time_point nextGrab(std::chrono::steady_clock::time_point last,
                                               const StreamControl& control) {
    // nextGrabTime takes nanoseconds since the clock's epoch and the frame rate, and its answer is
    // turned back into a steady_clock time point.
    const auto at = nextGrabTime(std::chrono::nanoseconds(last.time_since_epoch()).count(),
                                 control.frameRate());
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::nanoseconds(at)));
}

} // namespace

std::optional<CaptureThread::Clock::time_point> CaptureThread::grabDue() {
    std::optional<Clock::time_point> next;
    const auto now = Clock::now();
    for (auto& [id, stream] : streams) {
        // Streams that are clean or stopped are not grabbed and add no due time.
        if (!stream->dirty || stream->control->isStopped()) {
            continue;
        }
        const auto due = nextGrab(stream->lastDelivery, *stream->control);
        // A stream that has never delivered is grabbed at once. Any other stream waits for its
        // next grab time after the last delivery, and that time joins the earliest of the waits.
        if (stream->delivered && now < due) {
            next = next ? std::min(*next, due) : due;
            continue;
        }
        if (stream->composer) {
            grabDisplay(*stream, now);
        } else {
            grabWindow(*stream, now);
        }
    }
    return next;
}

// Unlike grabDue, this counts every running stream, dirty or not. Any stream that is due, or has
// never delivered, ends the quiet period, because a new event could start its grab at once.
std::optional<CaptureThread::Clock::time_point> CaptureThread::quietUntil() const {
    std::optional<Clock::time_point> until;
    const auto now = Clock::now();
    for (const auto& [id, stream] : streams) {
        if (stream->control->isStopped()) {
            continue;
        }
        const auto due = nextGrab(stream->lastDelivery, *stream->control);
        if (!stream->delivered || now >= due) {
            return std::nullopt;
        }
        until = until ? std::min(*until, due) : due;
    }
    return until;
}

void CaptureThread::grabWindow(Stream& stream, Clock::time_point now) {
    WindowSource& source = *watches.at(stream.window).source;
    const auto* region = std::get_if<WindowRegionCaptureSource>(&stream.source);
    std::optional<FramePictures> pictures;
    // A read can meet a pixmap that went stale since the last event (the window was resized
    // in between): name it again once and retry.
    for (int attempt = 0; attempt < 2 && !pictures; ++attempt) {
        auto picture = source.picture();
        if (!picture) {
            break;
        }
        PixelRect area = picture->client;
        if (region && region->relativeRect) {
            const PixelRect frame = picture->frame;
            // The crop is measured in the window frame and then shifted by the frame's origin: a
            // crop at 10,20 in a frame at 100,50 is read at 110,70.
            const auto crop = relativeCropRect(Size{double(frame.width), double(frame.height)},
                                               *region->relativeRect);
            if (!crop) {
                // Nothing of the region is inside the window: no frame.
                break;
            }
            area = {frame.x + int(std::lround(crop->x)), frame.y + int(std::lround(crop->y)),
                    int(std::lround(crop->width)), int(std::lround(crop->height))};
        }
        // Only the region's crop is read and scaled.
        auto raw = stream.reader.read(picture->pixmap, area, picture->depth);
        if (raw) {
            const auto sizes = stream.control->outputSizes();
            pictures = framePictures(*raw, fittedInto(area.size(), sizes.primary),
                                     fittedInto(area.size(), sizes.secondary));
        } else if (raw.error().code == ErrorCode::notFound) {
            // Only notFound leads to a retry; any other error ends the attempt with no frame.
            source.markStale();
        } else {
            break;
        }
    }
    // finishFrame runs whether the read worked or not.
    stream.reader.finishFrame();
    if (pictures) {
        deliver(stream, std::move(*pictures), now);
        return;
    }
    // With no frame, the stream stays clean until another event or refresh marks it again.
    stream.dirty = false;
    updateActivity(stream);
}

void CaptureThread::grabDisplay(Stream& stream, Clock::time_point now) {
    const auto sizes = stream.control->outputSizes();
    const PixelSize area = stream.displayRect.size();
    auto pictures = stream.composer->compose(stream.reader, fittedInto(area, sizes.primary),
                                             fittedInto(area, sizes.secondary));
    stream.reader.finishFrame();
    // No frame from the composer is handled like a failed window read: the stream turns clean
    // until new damage arrives.
    if (!pictures) {
        stream.dirty = false;
        updateActivity(stream);
        return;
    }
    deliver(stream, std::move(*pictures), now);
}

void CaptureThread::deliver(Stream& stream, FramePictures pictures, Clock::time_point now) {
    stream.dirty = false;
    stream.delivered = true;
    stream.lastDelivery = now;
    updateActivity(stream);
    // Each delivered frame reports whether its last read went through shared memory.
    stream.control->setReadPath(stream.reader.lastReadWasShared() ? CaptureReadPath::sharedMemory
                                                                  : CaptureReadPath::plain);
    // presentedUnder stays 0 when no presentation took the frame.
    std::uint64_t presentedUnder = 0;
    if (const auto presentation = stream.control->presentation();
        presentation && stream.presenter.present(pictures.primary, *presentation)) {
        presentedUnder = presentation->generation;
        // On the server before the frame reaches its owner, which paints over it at once if
        // it withdrew the presentation meanwhile.
        xcb_flush(c);
    }
    // The sequence is incremented before it is handed on, so each delivery carries a new number.
    stream.control->deliver(CapturedFrame{std::move(pictures.primary), ++stream.sequence,
                                          std::move(pictures.secondary), presentedUnder});
}

void CaptureThread::updateActivity(Stream& stream) {
    if (stream.window != XCB_NONE) {
        const auto& watch = watches.at(stream.window);
        // A window that is not viewable stalls the stream, whatever its dirty or delivered state.
        if (!watch.source->isViewable()) {
            stream.control->setActivity(CaptureActivity::stalled);
            return;
        }
    }
    if (!stream.delivered) {
        stream.control->setActivity(CaptureActivity::starting);
    } else {
        // Dirty after a delivery means a newer frame is pending.
        stream.control->setActivity(stream.dirty ? CaptureActivity::delivering
                                                 : CaptureActivity::still);
    }
}

void CaptureThread::connectionLost() {
    // lost is set before the streams end, so open, thumbnail and run treat the connection as gone
    // from here on.
    lost = true;
    std::vector<std::uint64_t> ids;
    for (const auto& [id, stream] : streams) {
        ids.push_back(id);
    }
    for (std::uint64_t id : ids) {
        // The ids are collected first, because releaseStream erases from streams.
        streams.at(id)->control->end(serverGone());
        releaseStream(id);
    }
}

void CaptureThread::shutDown() {
    // Requests still queued when the thread stops are answered with captureEnded. Releases and
    // refreshes carry no completion and are dropped.
    for (auto& request : queue->close()) {
        if (auto* start = std::get_if<StartRequest>(&request); start && start->completion) {
            start->completion(std::unexpected(captureEnded()));
        } else if (auto* still = std::get_if<ThumbnailRequest>(&request);
                   still && still->completion) {
            still->completion(std::unexpected(captureEnded()));
        }
    }
    std::vector<std::uint64_t> ids;
    for (const auto& [id, stream] : streams) {
        // Here the controls are stopped, whereas connectionLost and windowGone end them with an
        // error.
        stream->control->stop();
        ids.push_back(id);
    }
    for (std::uint64_t id : ids) {
        releaseStream(id);
    }
    xcb_flush(c);
}

Result<WindowSource*> CaptureThread::watch(xcb_window_t window) {
    // operator[] adds an empty entry, and a failed open erases it so no entry is left without a
    // source.
    auto& watched = watches[window];
    if (!watched.source) {
        auto opened = WindowSource::open(c, x->root(), window, selections);
        if (!opened) {
            watches.erase(window);
            return std::unexpected(opened.error());
        }
        watched.source = std::move(*opened);
    }
    // Each successful call adds one user, and release erases the entry once the count falls to
    // zero or below.
    ++watched.users;
    return watched.source.get();
}

// The WindowRegistry form of watch, which reports failure as nullptr.
WindowSource* CaptureThread::acquire(xcb_window_t window) {
    auto watched = watch(window);
    return watched ? *watched : nullptr;
}

// Looks the window up without adding a user.
WindowSource* CaptureThread::find(xcb_window_t window) {
    auto found = watches.find(window);
    return found == watches.end() ? nullptr : found->second.source.get();
}

void CaptureThread::release(xcb_window_t window) {
    auto found = watches.find(window);
    // Each release undoes one watch; the source is destroyed with its entry when the last user
    // goes.
    if (found != watches.end() && --found->second.users <= 0) {
        watches.erase(found);
    }
}

} // namespace quillet
