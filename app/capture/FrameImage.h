// A captured frame as a QImage without copying its pixels: the image keeps the frame's memory
// alive for as long as it (or any implicit copy of it) exists.
#pragma once

#include "platform/PixelImage.h"

#include <QImage>

namespace quillet {

// A null QImage for a null frame.
QImage frameImage(const PixelImage& frame);

} // namespace quillet
