// The pin button's picture in each of its colour schemes: a rounded glass tile of gradients
// with the application's mark on it. It is drawn here rather than shipped so every size and
// scheme comes out sharp; the settings window and the onboarding guide show it too.
#pragma once

#include "core/preferences/TriggerStyle.h"

#include <QColor>
#include <QImage>
#include <QSizeF>

namespace quillet {

// The five colours of a scheme: the tile's corner tints and the mark's ink.
struct TriggerStyleColours {
    QColor topLeft;
    QColor bottomLeft;
    QColor bottomRight;
    QColor topRight;
    QColor ink;
};

TriggerStyleColours triggerStyleColours(TriggerStyle style);

namespace VindleGlyph {

// The button at `size` points (device pixels: size x devicePixelRatio); transparent outside
// its rounded tile.
QImage triggerImage(QSizeF size, TriggerStyle style, qreal devicePixelRatio = 1.0);

} // namespace VindleGlyph

} // namespace quillet
