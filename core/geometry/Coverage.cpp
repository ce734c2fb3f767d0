#include "core/geometry/Coverage.h"

#include <vector>

namespace quillet {

namespace {

// The parts of `area` outside `hole`, as at most four rectangles: the bands above and below
// the hole, then the pieces left and right of it between those bands.
void subtract(const Rect& area, const Rect& hole, std::vector<Rect>& out) {
    const auto overlap = area.intersection(hole);
    if (!overlap) {
        out.push_back(area);
        return;
    }
    const Rect& o = *overlap;
    if (o.minY() > area.minY())
        out.push_back({area.x, area.y, area.width, o.minY() - area.minY()});
    if (area.maxY() > o.maxY())
        out.push_back({area.x, o.maxY(), area.width, area.maxY() - o.maxY()});
    if (o.minX() > area.minX())
        out.push_back({area.x, o.y, o.minX() - area.minX(), o.height});
    if (area.maxX() > o.maxX())
        out.push_back({o.maxX(), o.y, area.maxX() - o.maxX(), o.height});
}

} // namespace

bool isCoveredBy(const Rect& target, std::span<const Rect> covers) {
    if (!target.isFinite() || target.isEmpty())
        return true;
    // What still shows; each cover cuts it into at most four pieces.
    std::vector<Rect> showing{target};
    std::vector<Rect> next;
    for (const Rect& cover : covers) {
        if (!cover.isFinite() || cover.isEmpty())
            continue;
        next.clear();
        for (const Rect& piece : showing)
            subtract(piece, cover, next);
        showing.swap(next);
        if (showing.empty())
            return true;
    }
    return false;
}

} // namespace quillet
