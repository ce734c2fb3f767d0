// xcb's XKB header names a struct member `explicit`, a C++ keyword; it is renamed for the
// length of the include. Include this instead of <xcb/xkb.h>.
#pragma once

#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit
