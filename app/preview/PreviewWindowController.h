// The enlarged, interactive preview of one mini window: its panel and view, where it goes, and
// how it appears: with a 0.12 s fade when it was waited for, at once when the desktop asks
// for reduced motion or no compositing manager runs (a fade could not be seen, and nothing
// should wait on it). Hiding stops a fade that is still running, so none is left behind. Owned
// by one FloatingWindowController, made on its first preview and kept until it closes. Main
// thread only.
#pragma once

#include "app/preview/InteractivePreviewPanel.h"
#include "app/preview/InteractivePreviewView.h"
#include "core/geometry/Rect.h"
#include "platform/FloatingPanels.h"
#include "platform/Identifiers.h"
#include "platform/MotionPreference.h"
#include "platform/Screens.h"

#include <QPointer>
#include <QPropertyAnimation>

#include <chrono>
#include <functional>
#include <memory>

namespace quillet {

struct PreviewWindowServices {
    Screens& screens;
    FloatingPanels* floatingPanels = nullptr;
    // Without it animations run.
    MotionPreference* motionPreference = nullptr;
    // Without it fades are skipped.
    std::function<bool()> compositorRunning = {};
};

class PreviewWindowController {
public:
    static constexpr std::chrono::milliseconds fadeDuration{120};

    explicit PreviewWindowController(PreviewWindowServices services);
    PreviewWindowController(const PreviewWindowController&) = delete;
    PreviewWindowController& operator=(const PreviewWindowController&) = delete;
    ~PreviewWindowController();

    InteractivePreviewPanel& panel() const { return *previewPanel; }
    InteractivePreviewView& view() const { return *previewView; }
    WindowId windowId() const;
    bool isVisible() const;
    bool isFading() const;
    // The panel's frame in screen space.
    Rect frame() const;
    // Moves the panel (shown or not) to `frame`, screen space.
    void setFrame(const Rect& frame);

    // Puts the panel at `frame` and brings it to the front below the mini windows; nothing
    // when it is already visible.
    void show(const Rect& frame, bool animated);
    // Orders the panel out at full opacity.
    void hide();

    void setOnHoverChanged(std::function<void(bool)> callback);
    void setOnActivateRequested(std::function<void()> callback);
    void setOnScrollRequested(std::function<void(ScrollDelta, Point)> callback);

private:
    bool shouldFade() const;

    PreviewWindowServices services;
    std::unique_ptr<InteractivePreviewPanel> previewPanel;
    InteractivePreviewView* previewView;
    QPointer<QPropertyAnimation> fade;
};

} // namespace quillet
