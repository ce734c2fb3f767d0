/*
 * Chooses the primary and secondary output sizes from the shown sizes, and tells a consumer which
 * of the two to draw from.
 */
#include "core/capture/OutputSizePlan.h"

namespace quillet {

namespace {

double area(Size size) {
    return size.isEmpty() ? 0 : size.width * size.height;
}

} // namespace

OutputSizePlan OutputSizePlan::forShownSizes(std::optional<Size> miniWindow,
                                             std::optional<Size> preview) {
    const bool miniShown = miniWindow && !miniWindow->isEmpty();
    const bool previewShown = preview && !preview->isEmpty();
    if (miniShown && previewShown) {
        // On equal areas the mini window's size is primary.
        const bool previewLarger = area(*preview) > area(*miniWindow);
        const Size larger = previewLarger ? *preview : *miniWindow;
        const Size smaller = previewLarger ? *miniWindow : *preview;
        // Two equal sizes need no second scaling, so the secondary stays empty.
        return {larger, smaller == larger ? Size{} : smaller};
    }
    if (previewShown)
        return {*preview, {}};
    if (miniShown)
        return {*miniWindow, {}};
    return {};
}

bool OutputSizePlan::usesSecondary(Size shownSize) const {
    // The last test keeps a secondary equal to the primary from being chosen, as can happen in a
    // plan not made by forShownSizes.
    return !secondary.isEmpty() && shownSize == secondary && shownSize != primary;
}

} // namespace quillet
