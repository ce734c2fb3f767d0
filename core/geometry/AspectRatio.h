// Aspect ratios (width / height) are kept between 1:10 and 10:1 wherever a size is derived,
// so no panel becomes a 1-pixel sliver or thousands of pixels tall.
#pragma once

#include "core/geometry/Size.h"

namespace quillet {

inline constexpr double minimumAspectRatio = 0.1;
inline constexpr double maximumAspectRatio = 10.0;

// Clamped into [0.1, 10]. A ratio that is not a positive finite number means "no usable
// shape" and becomes 1; +infinity (a zero height) becomes 10.
double clampedAspectRatio(double ratio);

// The clamped width / height of a size; 1 when the size has no usable dimensions.
double clampedAspectRatio(Size size);

// The size with its width kept and its height changed just enough to bring the aspect ratio
// into range (a size already in range is returned unchanged). An unusable size is returned
// unchanged.
Size sizeWithClampedAspectRatio(Size size);

} // namespace quillet
