/*
 * Converts rectangles between Qt's global top-left coordinates and screen space through the
 * CoordinateSpaces functions, anchored by P. fromQt only widens integers to doubles, while toQt
 * rounds to whole pixels.
 */
#include "platform/qt/ScreenSpace.h"

#include "core/geometry/CoordinateSpaces.h"

#include <cmath>

namespace quillet::ScreenSpace {

Rect fromQt(const QRect& global, double primaryMaxY) {
    const Rect topLeftBased{static_cast<double>(global.x()), static_cast<double>(global.y()),
                            static_cast<double>(global.width()),
                            static_cast<double>(global.height())};
    return screenRectFromWindowServer(topLeftBased, primaryMaxY);
}

QRect toQt(const Rect& screenRect, double primaryMaxY) {
    const Rect r = windowServerRectFromScreen(screenRect, primaryMaxY);
    // Round the edges, not the size, so a rectangle keeps the edges it was given.
    const auto left = static_cast<int>(std::lround(r.minX()));
    const auto top = static_cast<int>(std::lround(r.minY()));
    const auto right = static_cast<int>(std::lround(r.maxX()));
    const auto bottom = static_cast<int>(std::lround(r.maxY()));
    // For example, edges 10.4 and 20.6 round to 10 and 21, giving width 11. Rounding x and width
    // separately would give width 10 and move the right edge to 20.
    return QRect(left, top, right - left, bottom - top);
}

} // namespace quillet::ScreenSpace
