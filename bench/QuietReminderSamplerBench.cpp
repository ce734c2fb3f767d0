// quillet_quiet_reminder_bench: what the quiet reminder's sampler costs per frame.
//
//   quillet_quiet_reminder_bench [--rounds N]
//
// For frames of the sizes a mini window shows (its default 384 x 216 up to a full-screen
// 1920 x 1080), measures the reduction of a new picture to the 32 x 32 grey grid, the answer
// for a picture already sampled (a still window: the usual case between changes), and, as the
// memory-bandwidth floor, one memcpy of the frame. The pictures change from round to round so
// no cache helps the reduction. Prints one line per size: median microseconds of each and the
// reduction's ratio to the floor. The reminder samples at most twice a second per mini window,
// whatever the frame rate.
#include "app/quietreminder/QuietReminderFrameSampler.h"

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace quillet;
using Clock = std::chrono::steady_clock;

double medianMicroseconds(std::vector<double> samples) {
    std::ranges::sort(samples);
    return samples[samples.size() / 2];
}

// A frame with detail everywhere, different for each `seed`.
QImage frame(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb((x * 7 + seed) & 0xff, (y * 5 + seed * 3) & 0xff, (x ^ y) & 0xff);
    }
    return image;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 200;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: quillet_quiet_reminder_bench [--rounds N]\n");
            return 2;
        }
    }
    const struct {
        int width;
        int height;
    } sizes[] = {{384, 216}, {768, 432}, {1280, 720}, {1920, 1080}};
    std::printf("frame        reduce_us  cached_us  memcpy_us  reduce/memcpy\n");
    for (const auto& size : sizes) {
        std::vector<QImage> frames;
        for (int i = 0; i < 8; ++i)
            frames.push_back(frame(size.width, size.height, i));
        std::vector<unsigned char> copy(frames[0].sizeInBytes());
        std::vector<double> reduce, cached, floor;
        QuietReminderFrameSampler sampler;
        unsigned checksum = 0;
        for (int r = 0; r < rounds; ++r) {
            const QImage& image = frames[std::size_t(r) % frames.size()];
            auto start = Clock::now();
            const auto fresh = sampler.sample(image);
            reduce.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            start = Clock::now();
            const auto again = sampler.sample(image);
            cached.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            start = Clock::now();
            std::memcpy(copy.data(), image.constBits(), copy.size());
            floor.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            checksum += fresh->luminance[std::size_t(r) % 1024] + again->luminance[0] + copy[r];
        }
        const double reduceUs = medianMicroseconds(reduce);
        const double floorUs = medianMicroseconds(floor);
        std::printf("%4dx%-4d  %10.1f %10.2f %10.1f %14.2f\n", size.width, size.height, reduceUs,
                    medianMicroseconds(cached), floorUs, reduceUs / floorUs);
        // Keeps the work from being optimised away.
        const volatile unsigned sink = checksum;
        (void)sink;
    }
    return 0;
}
