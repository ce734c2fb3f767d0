// Ownership of the buffers xcb hands back (replies and errors are malloc'ed by xcb and must be
// released with free), and the meaning of an X error for the request that caused it.
#pragma once

#include "core/common/Result.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace quillet {

struct XFree {
    void operator()(void* p) const { std::free(p); }
};

template <class T> using XReply = std::unique_ptr<T, XFree>;
using XErrorPtr = XReply<xcb_generic_error_t>;

// X core error codes this backend tells apart.
enum XErrorCode : std::uint8_t {
    xBadWindow = 3,
    xBadPixmap = 4,
    xBadAtom = 5,
    xBadMatch = 8,
    xBadDrawable = 9,
    xBadAccess = 10,
    xBadAlloc = 11,
};

// A window (or drawable) that has been destroyed since its id was read: a normal answer on a
// desktop where windows come and go, not a fault.
inline bool isVanishedWindowError(const xcb_generic_error_t* error) {
    return error != nullptr &&
           (error->error_code == xBadWindow || error->error_code == xBadDrawable);
}

// The error as a value: vanished windows are notFound, everything else says which request
// failed and how.
Error errorFromX(const xcb_generic_error_t& error, std::string_view request);

} // namespace quillet
