/*
 * Reduces a QImage to a grid of grey levels of QuietReminderSettings' size by smooth scaling and
 * Qt's weighted grey formula. sample() keeps the last result with the image's cache key and
 * returns it again for the same picture.
 */
#include "app/quietreminder/QuietReminderFrameSampler.h"

#include "core/quietreminder/QuietReminderSettings.h"

#include <QColor>

namespace quillet {

std::optional<QuietReminderSample> QuietReminderFrameSampler::reduce(const QImage& image) {
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return std::nullopt;
    constexpr int width = QuietReminderSettings::gridWidth;
    constexpr int height = QuietReminderSettings::gridHeight;
    // Qt's smooth downscale averages the area each cell covers.
    const QImage grid = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
    // Guards against a scale that did not give the exact grid, such as one that produced a null
    // image.
    if (grid.width() != width || grid.height() != height)
        return std::nullopt;
    QuietReminderSample sample;
    sample.luminance.reserve(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        // RGB32 stores one QRgb per pixel, so each scan line reads as an array of them.
        const auto* row = reinterpret_cast<const QRgb*>(grid.constScanLine(y));
        for (int x = 0; x < width; ++x)
            sample.luminance.push_back(static_cast<std::uint8_t>(qGray(row[x])));
    }
    return sample;
}

std::optional<QuietReminderSample> QuietReminderFrameSampler::sample(const QImage& image) {
    // Qt gives a picture a new cache key when it is modified, so an equal key means the same
    // pixels.
    if (!image.isNull() && lastSample && image.cacheKey() == lastKey)
        return lastSample;
    lastSample = reduce(image);
    // A failed reduction keeps no key, so the next call reduces again.
    lastKey = lastSample ? image.cacheKey() : 0;
    return lastSample;
}

} // namespace quillet
