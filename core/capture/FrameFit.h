// Where a frame goes in a view: the largest whole-pixel size with the frame's shape that fits
// in the view. A stream scales its frames to fit the box its consumer asks for by this rule,
// and the view places a frame by it again; since a fitted size fits to itself, a frame made
// for a view is drawn pixel for pixel, never scaled a second time.
#pragma once

#include "core/geometry/Size.h"

namespace quillet::FrameFit {

// The largest size with `content`'s shape inside `bounds`, in whole pixels: the side that
// limits takes the bound's whole size, the other is rounded to the nearest and kept within
// its bound (at least 1). So fitted(fitted(c, b), b) == fitted(c, b). Empty when either size
// is empty or the bound is less than a pixel.
Size fitted(Size content, Size bounds);

// The whole device pixels of a view of `viewPoints` at `devicePixelRatio` (a ratio that is
// not positive counts as 1).
Size pixelBox(Size viewPoints, double devicePixelRatio);

} // namespace quillet::FrameFit
