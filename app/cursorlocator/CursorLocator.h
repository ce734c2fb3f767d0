// Shows where the pointer is: each request flashes a ring centred on it (CursorRingView) that
// goes away 0.9 s later. Nothing else is kept: several requests in a row show several rings,
// each gone 0.9 s after its own request. A ring near a screen's edge is partly off screen.
//
// Main thread only.
#pragma once

#include "app/cursorlocator/CursorRingView.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace quillet {

class MotionPreference;
class OverlayWindows;
class Screens;

struct CursorLocatorServices {
    Screens& screens;
    OverlayWindows& overlayWindows;
    MotionPreference* motionPreference = nullptr;
    // Whether a compositing manager runs now: without one the ring cannot fade.
    std::function<bool()> compositorRunning = {};
};

class CursorLocator : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds lifetime{900};

    explicit CursorLocator(CursorLocatorServices services);
    ~CursorLocator() override;

    // One ring at the pointer; nothing when the pointer cannot be read.
    void show();
    // The rings showing now, oldest first.
    std::vector<const CursorRingView*> rings() const;

private:
    CursorLocatorServices services;
    std::vector<std::unique_ptr<CursorRingView>> shown;
};

} // namespace quillet
