#include "core/hovertrigger/HoverTriggerLookThrough.h"

#include <cstddef>
#include <iterator>

namespace quillet {

namespace {

using Type = HoverTriggerWindowType;
using Coverage = HoverTriggerCoverage;

// One row per _NET_WM_WINDOW_TYPE, in the enumeration's order. Window states do not change a
// row: a full-screen application window (_NET_WM_STATE_FULLSCREEN) is still the window the
// pointer is on, and hidden or minimised windows are not in the list at all. Opacity is the
// one state that does: see hoverTriggerCoverage.
constexpr HoverTriggerWindowTraits traitsTable[] = {
    {Type::normal, true, Coverage::blocks},
    {Type::dialog, true, Coverage::blocks},
    {Type::utility, true, Coverage::blocks},
    {Type::toolbar, false, Coverage::blocks},
    {Type::menu, false, Coverage::blocks},
    {Type::splash, false, Coverage::blocks},
    // Panels and docks cover the corners of windows beneath them.
    {Type::dock, false, Coverage::blocks},
    // The desktop lies under every window: a pointer over it is over no window at all.
    {Type::desktop, false, Coverage::lookedThrough},
    // Open menus and tooltips are what the pointer is on, however briefly.
    {Type::dropdownMenu, false, Coverage::blocks},
    {Type::popupMenu, false, Coverage::blocks},
    {Type::combo, false, Coverage::blocks},
    {Type::tooltip, false, Coverage::blocks},
    // Notification layers spread over a whole display (screen-wide banners, watermarks, tints)
    // take no part in the user's work and are looked through; a notification bubble that sits
    // over the corner hides it.
    {Type::notification, false, Coverage::lookedThroughWhenCoveringADisplay},
    {Type::dnd, false, Coverage::blocks},
    // Toolkit popups and tooltips that name no type.
    {Type::untypedOverrideRedirect, false, Coverage::blocks},
};

constexpr bool tableFollowsEnumeration() {
    for (std::size_t i = 0; i < std::size(traitsTable); ++i) {
        if (static_cast<std::size_t>(traitsTable[i].type) != i)
            return false;
    }
    return std::size(traitsTable) == static_cast<std::size_t>(Type::untypedOverrideRedirect) + 1;
}
static_assert(tableFollowsEnumeration(), "one row per window type, in enumeration order");

} // namespace

const HoverTriggerWindowTraits& hoverTriggerTraits(HoverTriggerWindowType type) {
    return traitsTable[static_cast<std::size_t>(type)];
}

HoverTriggerCoverage hoverTriggerCoverage(const HoverTriggerWindow& window) {
    // Written so that a NaN opacity counts as opaque.
    if (window.alpha <= hoverTriggerTransparentAlpha)
        return Coverage::lookedThrough;
    return hoverTriggerTraits(window.type).coverage;
}

} // namespace quillet
