/*
 * Wraps GetProperty: request() sends it, and await() blocks for the reply or error and keeps both.
 * The typed accessors expose the value only when its format matches, either 32-bit words or bytes.
 */
#include "platform/x11/XProperty.h"

namespace quillet {

xcb_get_property_cookie_t XProperty::request(xcb_connection_t* c, xcb_window_t window,
                                             xcb_atom_t property, xcb_atom_t type,
                                             std::uint32_t maxWords) {
    // Never deletes, and reads from offset zero up to `maxWords` 32-bit units.
    return xcb_get_property(c, 0, window, property, type, 0, maxWords);
}

XProperty XProperty::await(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    XProperty result;
    xcb_generic_error_t* error = nullptr;
    result.reply.reset(xcb_get_property_reply(c, cookie, &error));
    // Exactly one of reply and error is set after a completed request.
    result.err.reset(error);
    return result;
}

std::span<const std::uint32_t> XProperty::words() const {
    if (!exists() || reply->format != 32) {
        return {};
    }
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // xcb reports the value length in bytes, so eight bytes of format 32 are two words.
    return {data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4};
}

std::optional<std::string_view> XProperty::bytes() const {
    if (!exists() || reply->format != 8) {
        return std::nullopt;
    }
    // Not null-terminated; the view lives only as long as this object's reply.
    return std::string_view(static_cast<const char*>(xcb_get_property_value(reply.get())),
                            static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

std::optional<std::uint32_t> XProperty::firstWord() const {
    auto w = words();
    if (w.empty()) {
        return std::nullopt;
    }
    return w.front();
}

} // namespace quillet
