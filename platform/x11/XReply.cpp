/*
 * Turns an X error into an Error value: BadWindow or BadDrawable become notFound, and any other
 * code becomes an internal error naming the request and its code.
 */
#include "platform/x11/XReply.h"

#include <string>

namespace quillet {

Error errorFromX(const xcb_generic_error_t& error, std::string_view request) {
    if (isVanishedWindowError(&error)) {
        return {ErrorCode::notFound, "the window no longer exists"};
    }
    return {ErrorCode::internal, "the X server refused " + std::string(request) + " (error " +
                                     std::to_string(error.error_code) + ")"};
}

} // namespace quillet
