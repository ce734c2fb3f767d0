// A window property read as a value. Requests are sent first and their replies taken later,
// so reading many properties of many windows costs one round trip, not one per property.
#pragma once

#include "platform/x11/XReply.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quillet {

class XProperty {
public:
    // 64 Ki words hold any title or list; icons ask for more.
    static constexpr std::uint32_t defaultMaxWords = 1u << 16;

    static xcb_get_property_cookie_t request(xcb_connection_t* c, xcb_window_t window,
                                             xcb_atom_t property,
                                             xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY,
                                             std::uint32_t maxWords = defaultMaxWords);
    static XProperty await(xcb_connection_t* c, xcb_get_property_cookie_t cookie);

    // The request failed; vanished windows show up here as BadWindow.
    const xcb_generic_error_t* error() const { return err.get(); }
    // The window has the property (with any type).
    bool exists() const { return reply && reply->type != XCB_ATOM_NONE; }
    xcb_atom_t type() const { return reply ? reply->type : xcb_atom_t{XCB_ATOM_NONE}; }

    // The value as 32-bit items (CARDINAL, ATOM, WINDOW); empty unless the format is 32.
    std::span<const std::uint32_t> words() const;
    // The value as bytes (STRING, UTF8_STRING); nothing unless the format is 8.
    std::optional<std::string_view> bytes() const;
    std::optional<std::uint32_t> firstWord() const;

private:
    XReply<xcb_get_property_reply_t> reply;
    XErrorPtr err;
};

} // namespace quillet
