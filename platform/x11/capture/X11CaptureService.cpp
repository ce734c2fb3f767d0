/*
 * create() opens the connection, checks that Composite, Damage and XFixes are present, negotiates
 * their versions on it, and then moves it into a CaptureThread. startStream() and thumbnail()
 * package their arguments as requests and post them to the thread's queue. When the queue refuses
 * a request, they call its completion at once with unavailable.
 */
#include "platform/x11/capture/X11CaptureService.h"

#include "platform/x11/XConnection.h"
#include "platform/x11/XReply.h"
#include "platform/x11/capture/CaptureThread.h"

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/xfixes.h>

namespace quillet {

namespace {

// Asks for the versions this backend uses; the server only accepts an extension's requests
// from a client that has asked. Composite 0.2 names window pixmaps, Damage 1.1 and XFixes 2
// give damage parts as regions.
Status negotiateExtensions(XConnection& connection) {
    xcb_connection_t* c = connection.get();
    // Presence is checked first, so the message names the missing extension rather than a version.
    if (!connection.hasExtension(xcb_composite_id)) {
        return fail(ErrorCode::unavailable, "the X server does not offer Composite");
    }
    if (!connection.hasExtension(xcb_damage_id)) {
        return fail(ErrorCode::unavailable, "the X server does not offer DAMAGE");
    }
    if (!connection.hasExtension(xcb_xfixes_id)) {
        return fail(ErrorCode::unavailable, "the X server does not offer XFIXES");
    }
    // All three queries go out before any reply is awaited, so they cost one round trip.
    const auto compositeCookie = xcb_composite_query_version(c, 0, 4);
    const auto xfixesCookie = xcb_xfixes_query_version(c, 5, 0);
    const auto damageCookie = xcb_damage_query_version(c, 1, 1);
    XReply<xcb_composite_query_version_reply_t> composite(
        xcb_composite_query_version_reply(c, compositeCookie, nullptr));
    XReply<xcb_xfixes_query_version_reply_t> xfixes(
        xcb_xfixes_query_version_reply(c, xfixesCookie, nullptr));
    XReply<xcb_damage_query_version_reply_t> damage(
        xcb_damage_query_version_reply(c, damageCookie, nullptr));
    // Any major above zero passes; at major 0 the minor must be 2 or more, so 0.1 fails and 0.4
    // passes.
    if (!composite || (composite->major_version == 0 && composite->minor_version < 2)) {
        return fail(ErrorCode::unavailable, "the X server's Composite is older than 0.2");
    }
    if (!xfixes || xfixes->major_version < 2) {
        return fail(ErrorCode::unavailable, "the X server's XFIXES is older than 2.0");
    }
    // Only the minor within major 1 is checked: 1.0 fails, while 1.1 and later pass.
    if (!damage || (damage->major_version == 1 && damage->minor_version < 1)) {
        return fail(ErrorCode::unavailable, "the X server's DAMAGE is older than 1.1");
    }
    return {};
}

} // namespace

Result<std::unique_ptr<X11CaptureService>> X11CaptureService::create(const std::string& displayName,
                                                                     X11CaptureOptions options) {
    auto connection = XConnection::open(displayName);
    if (!connection) {
        return std::unexpected(connection.error());
    }
    // Negotiated on the connection that is then moved into the thread, so the thread's requests
    // come from the client that asked.
    if (auto negotiated = negotiateExtensions(**connection); !negotiated) {
        return std::unexpected(negotiated.error());
    }
    auto thread = std::make_unique<CaptureThread>(std::move(*connection), options.useSharedMemory);
    return std::unique_ptr<X11CaptureService>(new X11CaptureService(std::move(thread)));
}

X11CaptureService::X11CaptureService(std::unique_ptr<CaptureThread> thread)
    : thread(std::move(thread)) {}

X11CaptureService::~X11CaptureService() = default;

void X11CaptureService::startStream(CaptureConfiguration configuration, CaptureHandlers handlers,
                                    StartCompletion completion) {
    // The control is built here from the configuration's rate and sizes, with an id taken from the
    // thread, and it reaches the thread inside the request.
    auto control = std::make_shared<StreamControl>(
        thread->nextStreamId(), std::move(handlers), configuration.frameRate,
        configuration.outputSize, configuration.secondaryOutputSize);
    CaptureRequest request =
        StartRequest{std::move(configuration), std::move(control), std::move(completion)};
    // A refused post leaves the request here; its completion, if set, is called on the caller's
    // thread, so the caller still gets an answer.
    if (!thread->requests()->post(request)) {
        auto& refused = std::get<StartRequest>(request);
        if (refused.completion) {
            refused.completion(fail(ErrorCode::unavailable, "screen capture has ended"));
        }
    }
}

void X11CaptureService::thumbnail(WindowId window, Size pixelSize, ThumbnailCompletion completion) {
    CaptureRequest request = ThumbnailRequest{window, pixelSize, std::move(completion)};
    if (!thread->requests()->post(request)) {
        auto& refused = std::get<ThumbnailRequest>(request);
        if (refused.completion) {
            refused.completion(fail(ErrorCode::unavailable, "screen capture has ended"));
        }
    }
}

} // namespace quillet
