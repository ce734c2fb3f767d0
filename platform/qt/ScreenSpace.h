// The one place where Qt's window geometry meets the system's screen space. Qt places
// top-level windows in global coordinates with the origin at the top left (the X root's
// space, the same as window-server space); screen space has its origin at the bottom left
// with y up, anchored by P (Screens::primaryMaxY()).
#pragma once

#include "core/geometry/Rect.h"

#include <QRect>

namespace quillet::ScreenSpace {

Rect fromQt(const QRect& global, double primaryMaxY);
// Rounded to whole pixels, as Qt places windows.
QRect toQt(const Rect& screenRect, double primaryMaxY);

} // namespace quillet::ScreenSpace
