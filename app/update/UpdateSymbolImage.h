// The symbols of the update check window, drawn in code: a download arrow in an accent
// circle, a check mark in a green circle, an exclamation mark in an orange triangle, and an
// "i" in a grey circle.
#pragma once

#include "core/updates/UpdateCheckPresentation.h"

#include <QImage>
#include <QPalette>

namespace quillet {

// A square image `side` points wide; transparent for UpdateSymbol::none.
QImage updateSymbolImage(UpdateSymbol symbol, int side, const QPalette& palette,
                         qreal devicePixelRatio);

} // namespace quillet
