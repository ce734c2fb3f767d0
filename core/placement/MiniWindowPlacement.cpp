/*
 * Chooses which screen a mini window belongs to and where it goes on that screen. placedOrigin
 * builds candidate x and y values from the area's own edges and from positions just past each
 * other mini window on the same screen, plus the gap. It sorts them so the direction's side comes
 * first and scans them row by row or column by column. The first candidate that lies inside the
 * area and overlaps nothing wins; when none does, it falls back to a cascade. screenIndexHolding
 * and screenIndexOverlapping are separate lookups, one by the centre point and one by the largest
 * overlap.
 */
#include "core/placement/MiniWindowPlacement.h"

#include "core/geometry/CoordinateSpaces.h"

#include <algorithm>
#include <functional>

namespace quillet::MiniWindowPlacement {

namespace {

// Candidates are computed as area edge minus panel size, so a candidate flush with an edge
// can miss it by a rounding error; that must not make it count as outside.
constexpr double containmentTolerance = 1e-6;

// The tolerance lets a candidate that is flush with an edge count as inside.
bool liesInside(const Rect& area, const Rect& candidate) {
    return candidate.minX() >= area.minX() - containmentTolerance &&
           candidate.maxX() <= area.maxX() + containmentTolerance &&
           candidate.minY() >= area.minY() - containmentTolerance &&
           candidate.maxY() <= area.maxY() + containmentTolerance;
}

// The sort is stable, so among equal values the area's own edge, which was pushed first, stays
// ahead of candidates taken from other windows.
std::vector<double> sorted(std::vector<double> values, bool descending) {
    if (descending)
        std::ranges::stable_sort(values, std::greater<>());
    else
        std::ranges::stable_sort(values);
    return values;
}

} // namespace

// The token must match exactly; any other text, including an empty one, gives right.
Direction directionFromToken(std::string_view token) {
    if (token == "上")
        return Direction::top;
    if (token == "下")
        return Direction::bottom;
    if (token == "左")
        return Direction::left;
    return Direction::right;
}

Point placedOrigin(const Rect& visibleFrame, Size panelSize, const std::vector<Rect>& avoiding,
                   Direction direction) {
    const Rect area = visibleFrame.insetBy(inset, inset);
    const double w = panelSize.width;
    const double h = panelSize.height;

    // Only windows whose rectangle meets this visible frame count. One on another screen adds no
    // candidates and blocks nothing.
    std::vector<Rect> others;
    for (const Rect& r : avoiding)
        if (r.intersects(visibleFrame))
            others.push_back(r);

    // For example, with the area's minX at 24 and another window ending at maxX 400, leftAligned
    // holds 24 and 414.
    std::vector<double> leftAligned{area.minX()};
    std::vector<double> rightAligned{area.maxX() - w};
    std::vector<double> bottomAligned{area.minY()};
    std::vector<double> topAligned{area.maxY() - h};
    for (const Rect& other : others) {
        leftAligned.push_back(other.maxX() + gap);
        rightAligned.push_back(other.minX() - w - gap);
        bottomAligned.push_back(other.maxY() + gap);
        topAligned.push_back(other.minY() - h - gap);
    }
    leftAligned = sorted(std::move(leftAligned), false);
    rightAligned = sorted(std::move(rightAligned), true);
    bottomAligned = sorted(std::move(bottomAligned), false);
    topAligned = sorted(std::move(topAligned), true);

    const bool right = direction == Direction::right;
    const bool bottom = direction == Direction::bottom;
    const std::vector<double>& xs = right ? rightAligned : leftAligned;
    const std::vector<double>& ys = bottom ? bottomAligned : topAligned;

    const auto fits = [&](double x, double y) {
        const Rect candidate{x, y, w, h};
        if (!liesInside(area, candidate))
            return false;
        return std::ranges::none_of(others,
                                    [&](const Rect& other) { return candidate.intersects(other); });
    };

    // For top and bottom, each row y is tried across every left-aligned x before moving to the
    // next row. For left and right, each column x is tried down the top-aligned ys, so a column
    // fills from the top.
    if (direction == Direction::top || direction == Direction::bottom) {
        for (double y : ys)
            for (double x : leftAligned)
                if (fits(x, y))
                    return {x, y};
    } else {
        for (double x : xs)
            for (double y : topAligned)
                if (fits(x, y))
                    return {x, y};
    }

    // The offset is (number of others mod 8 + 1) × 28. With 3 others it is 112, so the fallback
    // position moves with the count and wraps after 8.
    const double offset = static_cast<double>(others.size() % 8) * cascadeStep + cascadeStep;
    double x = right ? area.maxX() - w - offset : area.minX() + offset;
    double y = bottom ? area.minY() + offset : area.maxY() - h - offset;
    // The clamp brings the fallback back into the area. When the panel is wider than the area, the
    // min is applied last and x becomes area.maxX() - w.
    x = std::min(std::max(x, area.minX()), area.maxX() - w);
    y = std::min(std::max(y, area.minY()), area.maxY() - h);
    return {x, y};
}

std::optional<std::size_t> screenIndexHolding(const std::vector<Rect>& screenFrames,
                                              const Rect& sourceRect, double primaryMaxY) {
    // The source is in window-server space, so its centre is converted with primaryMaxY before it
    // is compared with the screen frames.
    const Point centre =
        screenPointFromWindowServer({sourceRect.midX(), sourceRect.midY()}, primaryMaxY);
    for (std::size_t i = 0; i < screenFrames.size(); ++i)
        if (screenFrames[i].contains(centre))
            return i;
    return std::nullopt;
}

std::optional<std::size_t> screenIndexOverlapping(const std::vector<Rect>& screenFrames,
                                                  const Rect& panelFrame) {
    std::optional<std::size_t> best;
    double bestArea = 0;
    for (std::size_t i = 0; i < screenFrames.size(); ++i) {
        const auto overlap = screenFrames[i].intersection(panelFrame);
        // Because the comparison is strict, the first of equal overlaps wins, and an overlap of
        // zero area never beats the starting 0.
        if (overlap && overlap->width * overlap->height > bestArea) {
            best = i;
            bestArea = overlap->width * overlap->height;
        }
    }
    return best;
}

} // namespace quillet::MiniWindowPlacement
