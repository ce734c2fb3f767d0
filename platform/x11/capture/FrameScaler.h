// Turns a picture read from the server into a frame of the requested pixel size. Shrinking
// averages the area each output pixel covers (a box filter), so text stays legible where
// nearest-neighbour would drop strokes and server-side RENDER scaling would alias them
// (AreaScaler); growing interpolates bilinearly, and copying converts, with pixman.
#pragma once

#include "platform/PixelImage.h"
#include "platform/x11/capture/ImageReader.h"

namespace quillet {

// A new image of `size` (the source's own size when `size` is empty): a copy when the size
// is the source's, else the scaled picture. Depth 32 sources stay premultiplied ARGB; depth
// 24 ones are BGRX with the unused byte set to 0xff.
PixelImage framePicture(const RawImage& source, PixelSize size = {});

// One grab at a stream's output sizes: the primary as framePicture makes it, and the
// secondary (null when `secondary` is empty) scaled from the same source pixels.
struct FramePictures {
    PixelImage primary;
    PixelImage secondary;
};
FramePictures framePictures(const RawImage& source, PixelSize primary, PixelSize secondary);

// The largest size with the source's shape that fits in `bounds`, at least 1 x 1.
PixelSize fitInside(PixelSize source, PixelSize bounds);

} // namespace quillet
