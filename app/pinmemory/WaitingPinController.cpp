/*
 * Shows a placeholder mini window panel, with the application's icon and name, for a saved pin
 * whose window is not open yet. Both the panel's close request and the view's close button lead to
 * close(), which hides the panel once and then calls onClose. Frames pass between Qt geometry and
 * the program's screen coordinates through primaryMaxY, and place() moves the panel within a
 * screen's visible frame, away from the given rects, in the direction the placement preference
 * names.
 */
#include "app/pinmemory/WaitingPinController.h"

#include "app/catalog/WindowPresentationLevels.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "app/pinmemory/WaitingPinView.h"
#include "core/placement/MiniWindowPlacement.h"
#include "core/preferences/PreferenceNotifications.h"
#include "core/preferences/VindlePreferences.h"
#include "platform/FloatingPanels.h"
#include "platform/Screens.h"
#include "platform/qt/ScreenSpace.h"

#include <QPointer>

#include <cstdio>

namespace quillet {

WaitingPinController::WaitingPinController(Screens& screens, FloatingPanels* floatingPanels,
                                           const QIcon& icon, const QString& applicationName,
                                           const Rect& frame)
    : screens(screens), miniPanel(std::make_unique<MiniWindowPanel>()) {
    miniPanel->setWindowTitle(applicationName);
    if (floatingPanels) {
        // A failure is only logged; the panel still opens.
        if (auto configured = floatingPanels->configurePanel(panelWindowId()); !configured)
            std::fprintf(stderr,
                         "quillet: the mini window may take the focus or show in the "
                         "taskbar: %s\n",
                         configured.error().description.c_str());
    }
    waitingView = new WaitingPinView(icon, applicationName);
    miniPanel->setContentView(waitingView);
    miniPanel->onCloseRequested = [this] { close(); };
    waitingView->onClose = [this] { close(); };
    setPanelFrame(frame);

    // The language notice may come after this controller is destroyed; the guarded pointer is then
    // null and the notice is ignored.
    QPointer<WaitingPinController> self(this);
    languageObserver = NotificationCenter::defaultCenter().addObserver(
        PreferenceNotification::appLanguageDidChange, [self] {
            if (self)
                self->waitingView->languageChanged();
        });
}

WaitingPinController::~WaitingPinController() = default;

void WaitingPinController::show() {
    if (!closed)
        WindowPresentationLevels::orderFront(*miniPanel);
}

void WaitingPinController::close() {
    // Repeated calls do nothing, so onClose runs only once; the panel is hidden, not destroyed.
    if (closed)
        return;
    closed = true;
    miniPanel->hide();
    if (onClose)
        onClose();
}

Rect WaitingPinController::panelFrame() const {
    return ScreenSpace::fromQt(miniPanel->geometry(), screens.primaryMaxY());
}

void WaitingPinController::setPanelFrame(const Rect& frame) {
    miniPanel->setGeometry(ScreenSpace::toQt(frame, screens.primaryMaxY()));
}

WindowId WaitingPinController::panelWindowId() const {
    return static_cast<WindowId>(miniPanel->winId());
}

void WaitingPinController::place(const std::vector<Rect>& avoiding) {
    const auto all = screens.screens();
    std::vector<Rect> frames;
    for (const Screen& screen : all)
        frames.push_back(screen.frame);
    const Rect frame = panelFrame();
    // The screen the panel overlaps, else the main screen; with neither, the panel stays where it
    // is.
    std::optional<Screen> screen = screens.mainScreen();
    if (auto index = MiniWindowPlacement::screenIndexOverlapping(frames, frame))
        screen = all[*index];
    if (!screen)
        return;
    const Point origin = MiniWindowPlacement::placedOrigin(
        screen->visibleFrame, frame.size(), avoiding,
        MiniWindowPlacement::directionFromToken(VindlePreferences::miniWindowPlacement()));
    setPanelFrame(Rect::from(origin, frame.size()));
}

} // namespace quillet
