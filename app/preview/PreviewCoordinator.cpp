/*
 * Lets only one mini window's preview show at a time and shares the hover delay among them.
 * coordinatePreview hooks each new controller: the delay comes from hoverSession, a preview about
 * to show makes every other controller yield, and a hidden preview is recorded. dismissPreviews
 * hides them all and resets the session.
 */
#include "app/preview/PreviewCoordinator.h"

#include "app/miniwindow/FloatingWindowController.h"
#include "core/preferences/VindlePreferences.h"

#include <QPointer>

namespace quillet {

PreviewCoordinator::PreviewCoordinator(MiniWindowRegistry& registry, Clock clock, QObject* parent)
    : QObject(parent), registry(registry), now(std::move(clock)) {}

void PreviewCoordinator::coordinatePreview(FloatingWindowController& controller) {
    // Guarded pointers make the callbacks stored in the controller do nothing once either object
    // is gone; the delay then falls back to the plain preference.
    QPointer<PreviewCoordinator> self(this);
    QPointer<FloatingWindowController> weak(&controller);
    controller.previewDelayForHover = [self] {
        const double delay = VindlePreferences::previewDelay();
        return self ? self->hoverSession.delay(self->now(), delay) : delay;
    };
    controller.onPreviewWillShow = [self, weak] {
        if (self && weak)
            self->previewWillShow(*weak);
    };
    controller.onPreviewDidHide = [self, weak] {
        if (self && weak)
            self->hoverSession.didHide(weak->previewIdentity(), self->now());
    };
}

void PreviewCoordinator::previewWillShow(FloatingWindowController& showing) {
    for (FloatingWindowController* other : registry.all())
        if (other != &showing)
            other->yieldPreview();
    hoverSession.didShow(showing.previewIdentity());
}

void PreviewCoordinator::dismissPreviews() {
    for (FloatingWindowController* controller : registry.all())
        controller->dismissPreview();
    // The reset comes after the dismissals, so anything they record in the session is cleared as
    // well.
    hoverSession.reset();
}

} // namespace quillet
