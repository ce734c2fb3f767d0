// The scale, frame-rate and opacity menus of one mini window's toolbar, and the frame rate and
// opacity the mini window shows at: read from the defaults when it is made, then changed by
// the menus' items. Saving a default changes only mini windows made later and the menus'
// "restore" items. Main thread only.
#pragma once

#include "core/localization/LocalizedMessage.h"

#include <QMenu>
#include <QObject>

#include <functional>
#include <memory>

namespace quillet {

class CaptureSession;
class MiniWindowPanel;

class ToolbarMenus : public QObject {
    Q_OBJECT

public:
    // What the menus change. The panel and the capture outlive this object.
    struct Target {
        // Its width is the scale, its alpha the opacity.
        MiniWindowPanel& panel;
        CaptureSession& capture;
        // Resizes the mini window to a width, keeping its shape and its top-left corner.
        std::function<void(double width)> resize;
        // The frame rate or the opacity changed.
        std::function<void()> valuesChanged;
        // The capture refused a frame rate.
        std::function<void(const LocalizedMessage&)> showError;
    };

    explicit ToolbarMenus(Target target);

    int frameRate() const { return currentFrameRate; }
    double opacity() const { return currentOpacity; }

    // Built afresh for every press; items do nothing once this object is gone.
    std::unique_ptr<QMenu> scaleMenu();
    std::unique_ptr<QMenu> frameRateMenu();
    std::unique_ptr<QMenu> opacityMenu();

    void selectScale(double scale);
    void restoreDefaultScale();
    // The panel's width, within 160 ... 1280, as the default for new mini windows.
    void saveCurrentSizeAsDefault();
    void applyFrameRate(int framesPerSecond);
    void restoreDefaultFrameRate();
    void saveCurrentFrameRateAsDefault();
    void applyOpacity(double alpha);
    void restoreDefaultOpacity();
    void saveCurrentOpacityAsDefault();

private:
    Target target;
    int currentFrameRate;
    double currentOpacity;
};

} // namespace quillet
