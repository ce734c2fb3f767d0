/*
 * Builds the mini window's scale, frame-rate and opacity menus and carries out their choices on
 * the target's panel and capture. Construction applies the stored frame rate and opacity at once.
 * Each menu is built fresh on request from the current value and the stored default, and its
 * actions call back through a guarded pointer. Choosing applies a value and reports it through
 * valuesChanged; restoring applies the stored default again; saving writes the current value as
 * the new default.
 */
#include "app/miniwindow/ToolbarMenus.h"

#include "app/capture/CaptureSession.h"
#include "app/miniwindow/MiniWindowMenus.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "core/placement/MiniWindowSizing.h"
#include "core/preferences/VindlePreferences.h"

#include <QPointer>

#include <utility>

namespace quillet {

namespace {

// Menu items call back only while their mini window exists.
template <class Value, class Select>
MiniWindowMenus::Actions<Value> actionsFor(ToolbarMenus* menus, Select select,
                                           void (ToolbarMenus::*restore)(),
                                           void (ToolbarMenus::*save)()) {
    // A QPointer turns null once the object is destroyed, so an item of a menu that outlives this
    // object does nothing when chosen.
    QPointer<ToolbarMenus> self(menus);
    return {
        .select =
            [self, select](Value value) {
                if (self)
                    (self.data()->*select)(value);
            },
        .restoreDefault =
            [self, restore] {
                if (self)
                    (self.data()->*restore)();
            },
        .saveCurrent =
            [self, save] {
                if (self)
                    (self.data()->*save)();
            },
    };
}

} // namespace

ToolbarMenus::ToolbarMenus(Target target)
    : target(std::move(target)),
      // The readers already turn a rate below 1 into 30 and an opacity of 0 into 1, and clamp
      // both to what their menus offer.
      currentFrameRate(VindlePreferences::captureFrameRate()),
      currentOpacity(VindlePreferences::miniWindowOpacity()) {
    // Capture and panel start at the stored values, which the menus then show as current.
    this->target.capture.frameRate = currentFrameRate;
    this->target.panel.setWindowOpacity(currentOpacity);
}

std::unique_ptr<QMenu> ToolbarMenus::scaleMenu() {
    // The scale menu is given the panel's current width, not a stored scale, so it reflects any
    // resize.
    return MiniWindowMenus::scaleMenu(
        target.panel.width(), VindlePreferences::defaultMiniWindowWidth(),
        actionsFor<double>(this, &ToolbarMenus::selectScale, &ToolbarMenus::restoreDefaultScale,
                           &ToolbarMenus::saveCurrentSizeAsDefault));
}

std::unique_ptr<QMenu> ToolbarMenus::frameRateMenu() {
    return MiniWindowMenus::frameRateMenu(
        currentFrameRate, VindlePreferences::captureFrameRate(),
        actionsFor<int>(this, &ToolbarMenus::applyFrameRate, &ToolbarMenus::restoreDefaultFrameRate,
                        &ToolbarMenus::saveCurrentFrameRateAsDefault));
}

std::unique_ptr<QMenu> ToolbarMenus::opacityMenu() {
    return MiniWindowMenus::opacityMenu(
        currentOpacity, VindlePreferences::miniWindowOpacity(),
        actionsFor<double>(this, &ToolbarMenus::applyOpacity, &ToolbarMenus::restoreDefaultOpacity,
                           &ToolbarMenus::saveCurrentOpacityAsDefault));
}

void ToolbarMenus::selectScale(double scale) {
    // A scale is a multiple of the base width: a scale of 2 asks for twice baseWidth.
    target.resize(scale * MiniWindowSizing::baseWidth);
}

void ToolbarMenus::restoreDefaultScale() {
    target.resize(VindlePreferences::defaultMiniWindowWidth());
}

void ToolbarMenus::saveCurrentSizeAsDefault() {
    // The writer keeps it within 160 ... 1280.
    (void)VindlePreferences::setDefaultMiniWindowWidth(target.panel.width());
}

void ToolbarMenus::applyFrameRate(int framesPerSecond) {
    // The rate is recorded and reported before the capture confirms it; a failed update does not
    // roll it back.
    currentFrameRate = framesPerSecond;
    target.valuesChanged();
    QPointer<ToolbarMenus> self(this);
    target.capture.updateFrameRate(framesPerSecond, [self](const Status& updated) {
        // The reply may come after this object is gone. A success or a cancellation stays silent;
        // any other failure shows an error with its description.
        if (!self || updated || updated.error().code == ErrorCode::cancelled)
            return;
        // A rate that cannot be applied says nothing about the source.
        self->target.showError(message("调整帧率失败：%@", updated.error().description));
    });
}

void ToolbarMenus::restoreDefaultFrameRate() {
    applyFrameRate(VindlePreferences::captureFrameRate());
}

void ToolbarMenus::saveCurrentFrameRateAsDefault() {
    (void)VindlePreferences::setCaptureFrameRate(currentFrameRate);
}

void ToolbarMenus::applyOpacity(double alpha) {
    currentOpacity = alpha;
    // Opacity needs no capture round trip: the panel changes at once.
    target.panel.setWindowOpacity(alpha);
    target.valuesChanged();
}

void ToolbarMenus::restoreDefaultOpacity() {
    applyOpacity(VindlePreferences::miniWindowOpacity());
}

void ToolbarMenus::saveCurrentOpacityAsDefault() {
    // The writer keeps it within 0.1 ... 1.
    (void)VindlePreferences::setMiniWindowOpacity(currentOpacity);
}

} // namespace quillet
