// A remembered pin whose source window is not open yet: a mini window of its own that shows
// the application's icon and name and that it waits for its window. It stands where the pin
// was, is arranged with the other mini windows and can be closed like them; the pin memory
// replaces it with a real mini window once a matching window appears. Main thread only.
#pragma once

#include "core/geometry/Rect.h"
#include "core/notifications/NotificationCenter.h"
#include "platform/Identifiers.h"

#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace quillet {

class FloatingPanels;
class MiniWindowPanel;
class Screens;
class WaitingPinView;

class WaitingPinController : public QObject {
    Q_OBJECT

public:
    // `frame` is where the pin was, in screen space. Without `floatingPanels` the panel is a
    // plain always-on-top tool window.
    WaitingPinController(Screens& screens, FloatingPanels* floatingPanels, const QIcon& icon,
                         const QString& applicationName, const Rect& frame);
    ~WaitingPinController() override;

    // Brings the panel to the front without activating anything.
    void show();
    // Hides the panel and calls onClose, once.
    void close();
    bool isClosed() const { return closed; }

    // Moves the panel to the first free spot of the screen it is on, clear of `avoiding`.
    void place(const std::vector<Rect>& avoiding);
    Rect panelFrame() const;
    void setPanelFrame(const Rect& frame);
    WindowId panelWindowId() const;

    MiniWindowPanel& panel() const { return *miniPanel; }
    WaitingPinView& view() const { return *waitingView; }

    std::function<void()> onClose;

private:
    Screens& screens;
    std::unique_ptr<MiniWindowPanel> miniPanel;
    WaitingPinView* waitingView = nullptr;
    NotificationCenter::Observation languageObserver;
    bool closed = false;
};

} // namespace quillet
