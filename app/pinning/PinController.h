// The ways of pinning: a window (picked in the status menu, named on the command line, or
// clicked through the pin button), the frontmost window, and a region chosen on the region
// selection overlay. A new mini window is placed clear of the others and kept in the
// registry; pinning a window that has a mini window already brings that one back and applies
// focus mode again. When capture is not possible, a pin asked for by a shortcut, by id or the
// pin button shows what is missing. A pin by id or of the frontmost window also reports its
// outcome to whoever asked (the command line), with the reason when it is refused; inside the
// application a refusal stays as quiet as before: a beep, the capture help, or nothing. Main
// thread only.
#pragma once

#include "app/capture/ScreenRegion.h"
#include "app/shell/Alert.h"
#include "core/common/Result.h"
#include "platform/Identifiers.h"
#include "platform/WindowServer.h"

#include <QObject>
#include <QString>

#include <functional>

namespace quillet {

class FloatingWindowController;
class MiniWindowRegistry;
class PinServices;
class RegionSelectionController;
struct RegionSelectionOutcome;

class PinController : public QObject {
    Q_OBJECT

public:
    // Without `regionSelection` (a desktop without the overlay windows) a region pin beeps.
    PinController(PinServices& services, MiniWindowRegistry& registry,
                  RegionSelectionController* regionSelection = nullptr, QObject* parent = nullptr);

    // Nothing when the pin was made, else why not, in one or more lines for the user.
    using Completion = std::function<void(Status)>;

    // Shows the window's existing mini window again, or makes one; false when the platform
    // cannot make one (after a beep).
    bool pin(const WindowRecord& window);
    // Looks the window up, then pins it: a failed lookup beeps, a window that is gone is
    // ignored; without capture the help is shown.
    void pinWindow(WindowId windowID, Completion done = {});
    // Without capture shows the help; with no window in front beeps.
    void pinFrontmostWindow(Completion done = {});
    // The pin button was clicked on the window: pins it, or says why capture is not possible.
    void pinTriggeredWindow(WindowId windowID);
    // Runs the region selection over the pinnable windows and pins what it frames. No window
    // to select beeps; a pointer or keyboard held by another program is said in an alert.
    void selectScreenRegion();
    // A region chosen on the selection overlay becomes a mini window of its own.
    void pinRegion(const ScreenRegion& region);
    void showScreenCapturePermissionHelp();

    // Called with every new mini window before it is registered and shown: the application
    // controller connects its preview to the others'.
    std::function<void(FloatingWindowController&)> coordinatePreview;

    // How alerts are shown and the system beep is played; tests put their own in.
    AlertRunner runAlert = runModalAlert;
    std::function<void()> beep = playSystemBeep;

private:
    QString screenCaptureGapExplanation() const;
    void regionSelectionEnded(const RegionSelectionOutcome& outcome);
    // "Quillet cannot capture windows" and what the desktop is missing, in the user's words.
    Error captureRefusal() const;
    // Without capture: tells `done` why, then shows the help; false when capture works.
    bool refusedWithoutCapture(const Completion& done);

    PinServices& services;
    MiniWindowRegistry& registry;
    RegionSelectionController* regionSelection;
};

} // namespace quillet
