// Pixel helpers for the fake desktop: solid pictures, crops and plain nearest-neighbour
// scaling, enough to make frames whose content tests can check pixel by pixel.
#pragma once

#include "core/geometry/Rect.h"
#include "platform/PixelImage.h"

#include <cstdint>

namespace quillet {

// `colour` is 0xAARRGGBB.
PixelImage solidPicture(int width, int height, std::uint32_t colour);
// `rect` in pixels, already inside the image.
PixelImage croppedPicture(const PixelImage& image, const Rect& rect);
PixelImage scaledPicture(const PixelImage& image, int width, int height);
// Same size, format and pixels.
bool samePicture(const PixelImage& a, const PixelImage& b);
// Fills `rect` (pixels, clipped to the image) of a writable picture.
void fillPicture(PixelImage::Writable& target, const Rect& rect, std::uint32_t colour);

} // namespace quillet
