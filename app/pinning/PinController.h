// The ways of pinning: a window (picked in the status menu, or named on the command line),
// the frontmost window, and a region. A new mini window is placed clear of the others and
// kept in the registry; pinning a window that has a mini window already brings that one back
// and applies focus mode again. When capture is not possible, a pin asked for by a shortcut
// shows what is missing. Main thread only.
#pragma once

#include "app/capture/ScreenRegion.h"
#include "app/shell/Alert.h"
#include "platform/Identifiers.h"
#include "platform/WindowServer.h"

#include <QObject>
#include <QString>

#include <functional>

namespace quillet {

class MiniWindowRegistry;
class PinServices;

class PinController : public QObject {
    Q_OBJECT

public:
    PinController(PinServices& services, MiniWindowRegistry& registry, QObject* parent = nullptr);

    // Shows the window's existing mini window again, or makes one.
    void pin(const WindowRecord& window);
    // Looks the window up, then pins it: a failed lookup beeps, a window that is gone is
    // ignored.
    void pinWindow(WindowId windowID);
    void pinFrontmostWindow();
    void selectScreenRegion();
    // A region chosen on the selection overlay becomes a mini window of its own.
    void pinRegion(const ScreenRegion& region);
    void showScreenCapturePermissionHelp();

    // How alerts are shown and the system beep is played; tests put their own in.
    AlertRunner runAlert = runModalAlert;
    std::function<void()> beep = playSystemBeep;

private:
    QString screenCaptureGapExplanation() const;

    PinServices& services;
    MiniWindowRegistry& registry;
};

} // namespace quillet
