#include "platform/x11/capture/AreaScaler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace quillet {

namespace {

// The row loops are built twice on x86-64, for AVX2 and for the baseline, and the loader picks
// one for the processor at hand: twice the lanes took about a quarter off a frame's shrink.
#if defined(__x86_64__)
#define VECTOR_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define VECTOR_CLONES
#endif

constexpr std::uint32_t evenBytes = 0x00ff00ff;
// Half of one in each 16-bit lane, so the shift rounds to the nearest.
constexpr std::uint32_t rounding = 0x00800080;

// Which source pixels each target pixel covers along one axis, and how much of each.
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    // Per target pixel, `count` weights out of 256, in order.
    std::vector<std::uint32_t> weights;
    std::vector<std::size_t> offset;
};

// The columns as the row loop wants them: every target pixel with the same number of taps
// (the most any has; the others padded with zero weights, starting early enough to stay in
// the row), so the loop over them has a fixed length the compiler can unroll.
struct ColumnTaps {
    int width = 0;
    std::vector<int> first;
    std::vector<std::uint32_t> weights;
    // The same weights for two target pixels side by side, each repeated in four 16-bit lanes
    // (one per byte of its pixel): eight lanes per pair and tap.
    std::vector<std::uint16_t> pairLanes;
    // For the AVX2 loop: the taps in groups of four (zero weights past `width`), and per group
    // and target pixel (group-major, so two neighbours' are adjacent) sixteen byte weights
    // that match its shuffled pixels, [w0 w1] four times, then [w2 w3] four times.
    int groups = 0;
    std::vector<std::uint8_t> byteLanes;
};

ColumnTaps paddedColumns(const Taps& taps, int sourceWidth) {
    ColumnTaps columns;
    columns.width = *std::max_element(taps.count.begin(), taps.count.end());
    const std::size_t n = taps.first.size();
    columns.first.resize(n);
    columns.weights.assign(n * std::size_t(columns.width), 0);
    for (std::size_t i = 0; i < n; ++i) {
        const int first = std::max(0, std::min(taps.first[i], sourceWidth - columns.width));
        columns.first[i] = first;
        for (int k = 0; k < taps.count[i]; ++k) {
            columns
                .weights[i * std::size_t(columns.width) + std::size_t(taps.first[i] - first + k)] =
                taps.weights[taps.offset[i] + std::size_t(k)];
        }
    }
    const auto width = std::size_t(columns.width);
    columns.pairLanes.resize(n / 2 * width * 8);
    for (std::size_t pair = 0; pair < n / 2; ++pair)
        for (std::size_t k = 0; k < width; ++k)
            for (std::size_t lane = 0; lane < 8; ++lane)
                columns.pairLanes[(pair * width + k) * 8 + lane] =
                    std::uint16_t(columns.weights[(2 * pair + lane / 4) * width + k]);
    columns.groups = (columns.width + 3) / 4;
    columns.byteLanes.assign(std::size_t(columns.groups) * n * 16, 0);
    for (std::size_t g = 0; g < std::size_t(columns.groups); ++g)
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t lane = 0; lane < 16; ++lane) {
                const std::size_t k = 4 * g + 2 * (lane / 8) + lane % 2;
                if (k < width)
                    columns.byteLanes[(g * n + i) * 16 + lane] =
                        std::uint8_t(std::min<std::uint32_t>(255, columns.weights[i * width + k]));
            }
    return columns;
}

template <int Width>
VECTOR_CLONES void reduceRow(const std::uint32_t* summed, const ColumnTaps& columns,
                             std::uint32_t* out, int from, int targetWidth, std::uint32_t alpha) {
    const int width = Width > 0 ? Width : columns.width;
    for (int x = from; x < targetWidth; ++x) {
        const auto column = std::size_t(x);
        const std::uint32_t* pixels = summed + columns.first[column];
        const std::uint32_t* weights = &columns.weights[column * std::size_t(width)];
        std::uint32_t low = 0;
        std::uint32_t odd = 0;
        for (int k = 0; k < width; ++k) {
            low += (pixels[k] & evenBytes) * weights[k];
            odd += ((pixels[k] >> 8) & evenBytes) * weights[k];
        }
        out[x] = (((low + rounding) >> 8) & evenBytes) | ((odd + rounding) & ~evenBytes) | alpha;
    }
}

#if defined(__SSE2__)
// The same sums and rounding as reduceRow, two target pixels at a time with every byte in a
// 16-bit lane: the scalar loop needs two multiplies per byte pair and tap, this one a single
// multiply for eight bytes. Returns how many pixels it wrote (all but an odd last one).
int reducePairs(const std::uint32_t* summed, const ColumnTaps& columns, std::uint32_t* out,
                int targetWidth, std::uint32_t alpha) {
    const auto width = std::size_t(columns.width);
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const __m128i alphas = _mm_set1_epi32(int(alpha));
    const auto pairs = std::size_t(targetWidth / 2);
    for (std::size_t pair = 0; pair < pairs; ++pair) {
        const std::uint32_t* left = summed + columns.first[2 * pair];
        const std::uint32_t* right = summed + columns.first[2 * pair + 1];
        const std::uint16_t* lanes = &columns.pairLanes[pair * width * 8];
        __m128i sum = zero;
        for (std::size_t k = 0; k < width; ++k) {
            const __m128i both = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(left[k])),
                                                    _mm_cvtsi32_si128(int(right[k])));
            const __m128i weights =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes + k * 8));
            sum = _mm_add_epi16(sum, _mm_mullo_epi16(_mm_unpacklo_epi8(both, zero), weights));
        }
        const __m128i bytes = _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(sum, half), 8), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * pair), _mm_or_si128(bytes, alphas));
    }
    return int(pairs * 2);
}
#endif

#if defined(__x86_64__)
// The same sums and rounding for AVX2 when every weight fits a byte, with half the work per
// byte: vpmaddubsw multiplies sixteen pairs of bytes and adds each pair in one step. It wants
// one side signed, so the pixel bytes go in as p - 128; with weights that add up to 256 the
// sums then lie in [-32768, 32512], inside a signed 16-bit lane, and adding 32768 + 128 gives
// back exactly the unsigned sum plus the rounding half.
constexpr short biasAndHalf = short(0x8080);

// Source rows two at a time, their bytes interleaved: [a0 b0 a1 b1 ...] against [wa wb ...].
// An odd last row is paired with itself at weight 0.
[[gnu::target("avx2")]] void sumRowsAvx2(const PixelPlane& source, int firstRow, int rows,
                                         const std::uint32_t* weights, std::uint32_t* summed) {
    const std::size_t bytes = std::size_t(source.width) * 4;
    const auto* first = source.data + source.stride * std::size_t(firstRow);
    auto* out = reinterpret_cast<std::uint8_t*>(summed);
    const __m256i flip = _mm256_set1_epi8(char(0x80));
    const __m256i bias = _mm256_set1_epi16(biasAndHalf);
    std::size_t b = 0;
    for (; b + 32 <= bytes; b += 32) {
        __m256i low = _mm256_setzero_si256();
        __m256i high = _mm256_setzero_si256();
        for (int r = 0; r < rows; r += 2) {
            const bool pair = r + 1 < rows;
            const auto* upper = first + source.stride * std::size_t(r) + b;
            const auto* lower = pair ? upper + source.stride : upper;
            const __m256i both =
                _mm256_set1_epi16(short(weights[r] | (pair ? weights[r + 1] << 8 : 0u)));
            const __m256i a =
                _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper)), flip);
            const __m256i c =
                _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower)), flip);
            low = _mm256_add_epi16(low, _mm256_maddubs_epi16(both, _mm256_unpacklo_epi8(a, c)));
            high = _mm256_add_epi16(high, _mm256_maddubs_epi16(both, _mm256_unpackhi_epi8(a, c)));
        }
        low = _mm256_srli_epi16(_mm256_add_epi16(low, bias), 8);
        high = _mm256_srli_epi16(_mm256_add_epi16(high, bias), 8);
        // The unpacks split each 128-bit half into its first and last eight bytes; packing
        // them back half by half restores the order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + b), _mm256_packus_epi16(low, high));
    }
    for (; b < bytes; ++b) {
        std::uint32_t sum = 0;
        for (int r = 0; r < rows; ++r)
            sum += std::uint32_t(first[source.stride * std::size_t(r) + b]) * weights[r];
        out[b] = std::uint8_t((sum + 128) >> 8);
    }
}

// The byte sums of target pixels x and x + 1 (one per 128-bit half) over their taps 4g to
// 4g + 3, as two partial sums each: taps 0-1 in the low 64 bits, 2-3 in the high. The same
// byte of two neighbouring taps is shuffled side by side for vpmaddubsw.
[[gnu::target("avx2")]] inline __m256i
tapSums(const std::uint32_t* summed, const ColumnTaps& columns, std::size_t x, std::size_t g) {
    const __m256i flip = _mm256_set1_epi8(char(0x80));
    const __m256i pairUp = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0,
                                            4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m128i left =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(summed + columns.first[x] + 4 * g));
    const __m128i right =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(summed + columns.first[x + 1] + 4 * g));
    const __m256i pixels = _mm256_inserti128_si256(_mm256_castsi128_si256(left), right, 1);
    const __m256i weights = _mm256_loadu_si256(
        reinterpret_cast<const __m256i*>(&columns.byteLanes[(g * columns.first.size() + x) * 16]));
    return _mm256_maddubs_epi16(weights,
                                _mm256_shuffle_epi8(_mm256_xor_si256(pixels, flip), pairUp));
}

// Four target pixels at a time, two per register. `summed` holds three zero pixels past the
// row. Returns how many pixels it wrote (all but the last targetWidth % 4).
[[gnu::target("avx2")]] int reduceQuadsAvx2(const std::uint32_t* summed, const ColumnTaps& columns,
                                            std::uint32_t* out, int targetWidth,
                                            std::uint32_t alpha) {
    const __m256i bias = _mm256_set1_epi16(biasAndHalf);
    const __m128i alphas = _mm_set1_epi32(int(alpha));
    const int quads = targetWidth / 4;
    for (int quad = 0; quad < quads; ++quad) {
        const auto x = std::size_t(4 * quad);
        __m256i first = tapSums(summed, columns, x, 0);
        __m256i second = tapSums(summed, columns, x + 2, 0);
        for (std::size_t g = 1; g < std::size_t(columns.groups); ++g) {
            first = _mm256_add_epi16(first, tapSums(summed, columns, x, g));
            second = _mm256_add_epi16(second, tapSums(summed, columns, x + 2, g));
        }
        // Each 128-bit half holds one pixel's sums of taps 0-1 and of taps 2-3: add the two.
        first = _mm256_add_epi16(first, _mm256_shuffle_epi32(first, 0x4e));
        second = _mm256_add_epi16(second, _mm256_shuffle_epi32(second, 0x4e));
        // [x, x+2 | x+1, x+3], rounded and packed to bytes, then put in order.
        const __m256i sums = _mm256_unpacklo_epi64(first, second);
        const __m256i rounded = _mm256_srli_epi16(_mm256_add_epi16(sums, bias), 8);
        const __m256i packed = _mm256_packus_epi16(rounded, rounded);
        const __m128i ordered =
            _mm_unpacklo_epi32(_mm256_castsi256_si128(packed), _mm256_extracti128_si256(packed, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(ordered, alphas));
    }
    return quads * 4;
}

bool hasAvx2() {
    static const bool present = __builtin_cpu_supports("avx2");
    return present;
}
#endif

Taps tapsFor(int sourceLength, int targetLength) {
    Taps taps;
    taps.first.resize(std::size_t(targetLength));
    taps.count.resize(std::size_t(targetLength));
    taps.offset.resize(std::size_t(targetLength));
    const double scale = double(sourceLength) / targetLength;
    for (int i = 0; i < targetLength; ++i) {
        const double left = i * scale;
        const double right = std::min(double(sourceLength), (i + 1) * scale);
        const int first = std::min(int(std::floor(left)), sourceLength - 1);
        const int last = std::max(first, std::min(int(std::ceil(right)) - 1, sourceLength - 1));
        taps.first[std::size_t(i)] = first;
        taps.count[std::size_t(i)] = last - first + 1;
        taps.offset[std::size_t(i)] = taps.weights.size();
        // Whole weights from the running total, so they add up to exactly 256.
        double covered = 0;
        int given = 0;
        for (int j = first; j <= last; ++j) {
            covered += std::max(0.0, std::min(right, j + 1.0) - std::max(left, double(j)));
            const int total = int(std::lround(256 * covered / (right - left)));
            taps.weights.push_back(std::uint32_t(total - given));
            given = total;
        }
    }
    return taps;
}

// The weighted sum of `rows` source rows into `summed`, byte by byte. A byte times a weight
// fits 16 bits and the weights add up to 256, so the sums do too: the loops work on 16-bit
// lanes, which every x86-64 processor multiplies eight at a time.
VECTOR_CLONES void sumRows(const PixelPlane& source, int firstRow, int rows,
                           const std::uint32_t* weights, std::uint16_t* sums,
                           std::uint32_t* summed) {
    const std::size_t bytes = std::size_t(source.width) * 4;
    const auto* first = source.data + source.stride * std::size_t(firstRow);
    const auto w0 = std::uint16_t(weights[0]);
    for (std::size_t b = 0; b < bytes; ++b) {
        sums[b] = std::uint16_t(first[b] * w0);
    }
    for (int r = 1; r < rows; ++r) {
        const auto* row = source.data + source.stride * std::size_t(firstRow + r);
        const auto w = std::uint16_t(weights[r]);
        for (std::size_t b = 0; b < bytes; ++b) {
            sums[b] = std::uint16_t(sums[b] + row[b] * w);
        }
    }
    auto* out = reinterpret_cast<std::uint8_t*>(summed);
    for (std::size_t b = 0; b < bytes; ++b) {
        out[b] = std::uint8_t((sums[b] + 128) >> 8);
    }
}

// The taps of one shrink. Frames keep their sizes for long stretches, and a stream with a second
// output size alternates between two shrinks, so the last few are kept (per thread: the
// capture thread makes every frame).
struct ShrinkPlan {
    int sourceWidth = 0;
    int sourceHeight = 0;
    int targetWidth = 0;
    int targetHeight = 0;
    ColumnTaps columns;
    Taps rows;
    // No weight is 256 (a target pixel inside one source pixel, near a scale of 1).
    bool byteWeights = false;
};

const ShrinkPlan& planFor(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight) {
    thread_local std::array<ShrinkPlan, 4> plans;
    thread_local std::size_t next = 0;
    for (const ShrinkPlan& plan : plans)
        if (plan.sourceWidth == sourceWidth && plan.sourceHeight == sourceHeight &&
            plan.targetWidth == targetWidth && plan.targetHeight == targetHeight)
            return plan;
    ShrinkPlan& plan = plans[next];
    next = (next + 1) % plans.size();
    plan = {sourceWidth,
            sourceHeight,
            targetWidth,
            targetHeight,
            paddedColumns(tapsFor(sourceWidth, targetWidth), sourceWidth),
            tapsFor(sourceHeight, targetHeight)};
    const auto fitsAByte = [](std::uint32_t weight) { return weight < 256; };
    plan.byteWeights = std::ranges::all_of(plan.columns.weights, fitsAByte) &&
                       std::ranges::all_of(plan.rows.weights, fitsAByte);
    return plan;
}

} // namespace

void shrinkByArea(const PixelPlane& source, std::uint8_t* target, int targetWidth, int targetHeight,
                  std::size_t targetStride, bool opaque, ShrinkLoops loops) {
    const ShrinkPlan& plan = planFor(source.width, source.height, targetWidth, targetHeight);
    const ColumnTaps& columns = plan.columns;
    const Taps& rows = plan.rows;
    const std::uint32_t alpha = opaque ? 0xff000000u : 0u;
    // The common shrinks have up to six taps a pixel; their loops are unrolled.
    using Reduce =
        void (*)(const std::uint32_t*, const ColumnTaps&, std::uint32_t*, int, int, std::uint32_t);
    static constexpr Reduce unrolled[] = {reduceRow<0>, reduceRow<1>, reduceRow<2>, reduceRow<3>,
                                          reduceRow<4>, reduceRow<5>, reduceRow<6>};
    const Reduce reduce =
        columns.width < int(std::size(unrolled)) ? unrolled[columns.width] : reduceRow<0>;
    // Three zero pixels past the row: the AVX2 loop reads taps four at a time.
    std::vector<std::uint32_t> summed(std::size_t(source.width) + 3);
#if defined(__x86_64__)
    if (loops == ShrinkLoops::fastest && plan.byteWeights && hasAvx2()) {
        for (int y = 0; y < targetHeight; ++y) {
            const auto row = std::size_t(y);
            sumRowsAvx2(source, rows.first[row], rows.count[row], &rows.weights[rows.offset[row]],
                        summed.data());
            auto* out = reinterpret_cast<std::uint32_t*>(target + targetStride * row);
            const int done = reduceQuadsAvx2(summed.data(), columns, out, targetWidth, alpha);
            reduce(summed.data(), columns, out, done, targetWidth, alpha);
        }
        return;
    }
#endif
    std::vector<std::uint16_t> sums(std::size_t(source.width) * 4);
    for (int y = 0; y < targetHeight; ++y) {
        const auto row = std::size_t(y);
        sumRows(source, rows.first[row], rows.count[row], &rows.weights[rows.offset[row]],
                sums.data(), summed.data());
        auto* out = reinterpret_cast<std::uint32_t*>(target + targetStride * row);
#if defined(__SSE2__)
        const int done = reducePairs(summed.data(), columns, out, targetWidth, alpha);
#else
        const int done = 0;
#endif
        reduce(summed.data(), columns, out, done, targetWidth, alpha);
    }
}

} // namespace quillet
