// Reduces a mini window's frame to the quiet reminder's 32 x 32 grid of grey levels. Each cell
// is the average of the part of the frame it covers, so a change anywhere in the picture
// reaches the grid, diluted by the cell's size. The frame is the one the mini window already
// shows (at its shown size), so no extra capture is made.
//
// The last answer is kept with the image's cache key: a still picture, which delivers no new
// frames, is reduced once however often it is asked for. Main thread only.
#pragma once

#include "core/quietreminder/QuietReminderSample.h"

#include <QImage>

#include <optional>

namespace quillet {

class QuietReminderFrameSampler {
public:
    // Nothing for a null or empty image.
    static std::optional<QuietReminderSample> reduce(const QImage& image);

    // reduce(), answered from the last call when `image` is the same picture.
    std::optional<QuietReminderSample> sample(const QImage& image);

private:
    qint64 lastKey = 0;
    std::optional<QuietReminderSample> lastSample;
};

} // namespace quillet
