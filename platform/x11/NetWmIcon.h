// _NET_WM_ICON data to an image: the property holds one or more icons, each as width, height
// and width * height ARGB pixels (not premultiplied). The best size for the request is chosen
// and scaled to fit a square of the requested size.
#pragma once

#include "core/common/Result.h"
#include "platform/PixelImage.h"

#include <cstdint>
#include <span>

namespace quillet {

// The smallest icon at least `pixelSize` on its longer side, else the largest one, scaled
// (area-averaged, in premultiplied colour) so its longer side is `pixelSize`. Fails with
// notFound when the data holds no well-formed icon.
Result<PixelImage> iconFromNetWmIcon(std::span<const std::uint32_t> data, int pixelSize);

} // namespace quillet
