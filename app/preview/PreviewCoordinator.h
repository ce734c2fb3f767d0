// One preview at a time across every mini window. It keeps the application's
// PreviewHoverSession (which preview shows, when the last one went) and connects each new mini
// window to it: a hover waits the session's delay (none while another preview shows or just
// after one hid), a preview about to show hides every other one and drops what they had
// scheduled, and a preview that hid is reported. The dismiss-previews action hides every
// preview until the pointer has left its windows. Main thread only.
#pragma once

#include "app/registry/MiniWindowRegistry.h"
#include "app/shell/Uptime.h"
#include "core/preview/PreviewHoverSession.h"

#include <QObject>

#include <functional>

namespace quillet {

class FloatingWindowController;

class PreviewCoordinator : public QObject {
    Q_OBJECT

public:
    // Seconds of a monotonic clock.
    using Clock = std::function<double()>;

    // `registry` is where the other mini windows are found when one shows its preview.
    explicit PreviewCoordinator(MiniWindowRegistry& registry, Clock now = uptimeSeconds,
                                QObject* parent = nullptr);

    // Sets the preview callbacks of a new mini window; each does nothing once this
    // coordinator or the mini window is gone.
    void coordinatePreview(FloatingWindowController& controller);
    // Hides every visible preview until the pointer has left it and its mini window, drops
    // every scheduled show and hide, and forgets the session.
    void dismissPreviews();

    const PreviewHoverSession& session() const { return hoverSession; }

private:
    void previewWillShow(FloatingWindowController& showing);

    MiniWindowRegistry& registry;
    Clock now;
    PreviewHoverSession hoverSession;
};

} // namespace quillet
