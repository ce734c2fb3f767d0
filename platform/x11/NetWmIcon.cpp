/*
 * Turns _NET_WM_ICON property words into a premultiplied BGRA image. candidates() splits the data
 * into icons, best() picks the one to scale, and iconFromNetWmIcon resamples it by area averaging.
 * Colour is premultiplied per source pixel before averaging, so transparent pixels add no colour
 * to their neighbours.
 */
#include "platform/x11/NetWmIcon.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace quillet {

namespace {

// One icon of the property: its size and a view of its width * height ARGB words inside the
// caller's data, which must outlive it.
struct Candidate {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint32_t> argb;

    std::uint32_t longSide() const { return std::max(width, height); }
};

// Every well-formed icon in the data; parsing stops at the first entry that claims more
// pixels than remain.
std::vector<Candidate> candidates(std::span<const std::uint32_t> data) {
    std::vector<Candidate> result;
    while (data.size() >= 2) {
        // Widened to 64 bits so w * h cannot overflow. Example: [2, 1, a, b, 3, 5, c] yields one
        // 2x1 icon, then stops because 15 pixels do not remain.
        const std::uint64_t w = data[0];
        const std::uint64_t h = data[1];
        const std::uint64_t count = w * h;
        if (w == 0 || h == 0 || w > 4096 || h > 4096 || count > data.size() - 2) {
            break;
        }
        result.push_back({std::uint32_t(w), std::uint32_t(h), data.subspan(2, count)});
        data = data.subspan(2 + count);
    }
    return result;
}

// Tracks two picks in one pass: the smallest long side that reaches pixelSize, and the largest
// overall, with ties keeping the earlier icon. Example: long sides 16, 32, 48 at pixelSize 24 give
// 32; at 64 none reaches it, so 48.
std::optional<Candidate> best(const std::vector<Candidate>& all, int pixelSize) {
    std::optional<Candidate> bigEnough;
    std::optional<Candidate> largest;
    for (const Candidate& c : all) {
        if (c.longSide() >= std::uint32_t(pixelSize) &&
            (!bigEnough || c.longSide() < bigEnough->longSide())) {
            bigEnough = c;
        }
        if (!largest || c.longSide() > largest->longSide()) {
            largest = c;
        }
    }
    return bigEnough ? bigEnough : largest;
}

struct Premultiplied {
    double b = 0, g = 0, r = 0, a = 0;
};

// Colour channels are scaled by alpha as a fraction while alpha stays on its 0–255 scale, so every
// field averages straight to a byte value.
Premultiplied premultiply(std::uint32_t argb) {
    const double a = double(argb >> 24) / 255.0;
    return {double(argb & 0xff) * a, double((argb >> 8) & 0xff) * a,
            double((argb >> 16) & 0xff) * a, double(argb >> 24)};
}

// Rounds to nearest and clamps into a byte, absorbing floating error at the ends.
std::uint8_t channel(double value) {
    return std::uint8_t(std::clamp(std::lround(value), 0L, 255L));
}

} // namespace

Result<PixelImage> iconFromNetWmIcon(std::span<const std::uint32_t> data, int pixelSize) {
    if (pixelSize <= 0) {
        return fail(ErrorCode::invalidData, "the icon size must be positive");
    }
    auto source = best(candidates(data), pixelSize);
    if (!source) {
        return fail(ErrorCode::notFound, "the application has no icon");
    }
    // Scales so the longer side equals pixelSize, e.g. 48x32 at 24 gives 24x16; max(1) keeps a
    // thin icon such as 64x1 at 16 from getting a zero height.
    const double scale = double(pixelSize) / double(source->longSide());
    const int width = std::max(1, int(std::lround(source->width * scale)));
    const int height = std::max(1, int(std::lround(source->height * scale)));
    auto out = PixelImage::allocate(width, height, PixelFormat::bgra32Premultiplied);

    // Each target pixel averages the source area it covers, weighted by the overlap, which
    // works for shrinking and enlarging alike.
    const double sx = double(source->width) / width;
    const double sy = double(source->height) / height;
    // Target pixel x covers source columns [x*sx, x*sx+sx): 48 wide to 24 gives sx = 2, so x = 0
    // reads columns 0 and 1 at weight 1 each; 16 to 32 gives sx = 0.5, so x = 1 reads column 0 at
    // weight 0.5.
    for (int y = 0; y < height; ++y) {
        const double y0 = y * sy;
        const double y1 = y0 + sy;
        for (int x = 0; x < width; ++x) {
            const double x0 = x * sx;
            const double x1 = x0 + sx;
            Premultiplied sum;
            double area = 0;
            // The bound at the source edge keeps floating error in y1 from reading past the last
            // row.
            for (int v = int(y0); v < int(std::ceil(y1)) && v < int(source->height); ++v) {
                const double wy = std::min(y1, v + 1.0) - std::max(y0, double(v));
                for (int u = int(x0); u < int(std::ceil(x1)) && u < int(source->width); ++u) {
                    const double wx = std::min(x1, u + 1.0) - std::max(x0, double(u));
                    const double weight = wx * wy;
                    const Premultiplied p =
                        premultiply(source->argb[std::size_t(v) * source->width + u]);
                    sum.b += p.b * weight;
                    sum.g += p.g * weight;
                    sum.r += p.r * weight;
                    sum.a += p.a * weight;
                    area += weight;
                }
            }
            // Dividing by the summed weight rather than sx * sy keeps the average right where the
            // source edge clipped the covered area.
            std::uint8_t* pixel = out.bytes + (std::size_t(y) * width + x) * 4;
            pixel[0] = channel(sum.b / area);
            pixel[1] = channel(sum.g / area);
            pixel[2] = channel(sum.r / area);
            pixel[3] = channel(sum.a / area);
        }
    }
    return out.image;
}

} // namespace quillet
