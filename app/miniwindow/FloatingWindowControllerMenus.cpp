// The toolbar's scale, frame-rate and opacity menus and what their items do. Saving a
// default changes only mini windows made later and the menus' "restore" items.
#include "app/miniwindow/FloatingWindowController.h"

#include "app/miniwindow/FrameView.h"
#include "app/miniwindow/MiniWindowMenus.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "app/miniwindow/MiniWindowView.h"
#include "core/placement/MiniWindowSizing.h"
#include "core/preferences/VindlePreferences.h"

#include <QPointer>

namespace quillet {

namespace {

// Menu items call back only while their mini window exists.
template <class Value, class Select>
MiniWindowMenus::Actions<Value> actionsFor(FloatingWindowController* controller, Select select,
                                           void (FloatingWindowController::*restore)(),
                                           void (FloatingWindowController::*save)()) {
    // QPointer becomes null once the controller is destroyed, so an item of a menu that outlives
    // its mini window does nothing instead of calling into a deleted object.
    QPointer<FloatingWindowController> self(controller);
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

// The scale pill shows the panel's width over baseWidth: a panel twice baseWidth wide shows a
// scale of 2.
void FloatingWindowController::updateControls() {
    miniWindowView->updateControls(miniPanel->width() / MiniWindowSizing::baseWidth, frameRate,
                                   opacity);
}

// Each call builds a new menu from the panel's current width and the saved default width, so the
// menu reflects the values at the moment it opens.
std::unique_ptr<QMenu> FloatingWindowController::scaleMenu() {
    return MiniWindowMenus::scaleMenu(
        miniPanel->width(), VindlePreferences::defaultMiniWindowWidth(),
        actionsFor<double>(this, &FloatingWindowController::selectScale,
                           &FloatingWindowController::restoreDefaultScale,
                           &FloatingWindowController::saveCurrentSizeAsDefault));
}

std::unique_ptr<QMenu> FloatingWindowController::frameRateMenu() {
    return MiniWindowMenus::frameRateMenu(
        frameRate, VindlePreferences::captureFrameRate(),
        actionsFor<int>(this, &FloatingWindowController::applyFrameRate,
                        &FloatingWindowController::restoreDefaultFrameRate,
                        &FloatingWindowController::saveCurrentFrameRateAsDefault));
}

std::unique_ptr<QMenu> FloatingWindowController::opacityMenu() {
    return MiniWindowMenus::opacityMenu(
        opacity, VindlePreferences::miniWindowOpacity(),
        actionsFor<double>(this, &FloatingWindowController::applyOpacity,
                           &FloatingWindowController::restoreDefaultOpacity,
                           &FloatingWindowController::saveCurrentOpacityAsDefault));
}

// The scale becomes a width through baseWidth; resize then bounds it by the panel's screen, so the
// scale shown afterwards can be smaller than the one picked.
void FloatingWindowController::selectScale(double scale) {
    resize(scale * MiniWindowSizing::baseWidth);
}

void FloatingWindowController::restoreDefaultScale() {
    resize(VindlePreferences::defaultMiniWindowWidth());
}

// The panel's width, not its scale, is what gets saved.
void FloatingWindowController::saveCurrentSizeAsDefault() {
    // The writer keeps it within 160 ... 1280.
    (void)VindlePreferences::setDefaultMiniWindowWidth(miniPanel->width());
}

// The rate is recorded and shown in the pill at once; the capture applies it asynchronously, and
// its callback reports only a failure.
void FloatingWindowController::applyFrameRate(int framesPerSecond) {
    frameRate = framesPerSecond;
    updateControls();
    capture->updateFrameRate(framesPerSecond, [this](const Status& updated) {
        // Cancellation and a reply that arrives after the mini window closed show nothing.
        if (updated || updated.error().code == ErrorCode::cancelled || closed)
            return;
        // No source-gone check here: a rate that cannot be applied says nothing about the
        // source.
        frameView().showError(message("调整帧率失败：%@", updated.error().description));
    });
}

void FloatingWindowController::restoreDefaultFrameRate() {
    applyFrameRate(VindlePreferences::captureFrameRate());
}

void FloatingWindowController::saveCurrentFrameRateAsDefault() {
    (void)VindlePreferences::setCaptureFrameRate(frameRate);
}

// Opacity is applied to the panel directly and involves no capture, so it cannot fail the way a
// frame rate can.
void FloatingWindowController::applyOpacity(double alpha) {
    opacity = alpha;
    miniPanel->setWindowOpacity(alpha);
    updateControls();
}

void FloatingWindowController::restoreDefaultOpacity() {
    applyOpacity(VindlePreferences::miniWindowOpacity());
}

void FloatingWindowController::saveCurrentOpacityAsDefault() {
    // The writer keeps it within 0.1 ... 1.
    (void)VindlePreferences::setMiniWindowOpacity(opacity);
}

} // namespace quillet
