/*
 * Shows a ring at the pointer for each request. The screen location is converted to window-server
 * coordinates, and the ring's fading and animation are chosen from the services. Each ring is
 * owned in `shown` until a single-shot timer, parented to the locator, removes it.
 */
#include "app/cursorlocator/CursorLocator.h"

#include "core/geometry/CoordinateSpaces.h"
#include "platform/MotionPreference.h"
#include "platform/Screens.h"

#include <QTimer>

#include <cmath>

namespace quillet {

CursorLocator::CursorLocator(CursorLocatorServices locatorServices)
    : services(std::move(locatorServices)) {}

CursorLocator::~CursorLocator() = default;

void CursorLocator::show() {
    const auto pointer = services.screens.pointerLocation();
    if (!pointer)
        return;
    const Point at = windowServerPointFromScreen(*pointer, services.screens.primaryMaxY());
    // A missing compositor query counts as no compositor, and a missing motion preference counts
    // as motion allowed.
    const bool fades = services.compositorRunning && services.compositorRunning();
    const bool animates =
        !(services.motionPreference && services.motionPreference->shouldReduceMotion());
    auto ring = std::make_unique<CursorRingView>(services.overlayWindows, fades, animates);
    // Centred on the pointer, even where that puts part of it off screen.
    ring->move(int(std::lround(at.x)) - CursorRingView::size / 2,
               int(std::lround(at.y)) - CursorRingView::size / 2);
    ring->start();
    // The raw pointer identifies this ring when its timer fires, so removal goes by identity and
    // leaves newer rings in place.
    CursorRingView* raw = ring.get();
    shown.push_back(std::move(ring));
    // Gone with the locator, if that goes first.
    QTimer::singleShot(lifetime, this, [this, raw] {
        std::erase_if(shown, [raw](const auto& r) { return r.get() == raw; });
    });
}

std::vector<const CursorRingView*> CursorLocator::rings() const {
    std::vector<const CursorRingView*> all;
    for (const auto& ring : shown)
        all.push_back(ring.get());
    return all;
}

} // namespace quillet
