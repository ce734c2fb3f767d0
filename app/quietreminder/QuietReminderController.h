// Runs one mini window's quiet reminder: twice a second it reduces the mini window's current
// picture to a sample (QuietReminderFrameSampler), hands it to the monitor with the time, and
// shows the badge exactly while the monitor says so. A still window delivers no new frames, so
// each tick samples the picture the mini window shows now, not the last frame that arrived.
//
// The settings are read at every tick, so a change (also one made with `quillet defaults
// write`) applies within half a second. The tick runs only while it can matter: the reminder
// is started, the mini window is on screen and the reminder is switched on. Hiding the mini
// window forgets the count and hides the badge; showing it starts counting afresh. Switching
// the reminder on or off through the preferences is announced
// (PreferenceNotification::quietReminderEnabledDidChange): off hides the badge at once and
// stops the tick, on starts it.
//
// Main thread only. The window, the badge and the providers must outlive the controller, or
// stop() must have run.
#pragma once

#include "app/quietreminder/QuietReminderFrameSampler.h"
#include "core/notifications/NotificationCenter.h"
#include "core/quietreminder/QuietReminderMonitor.h"
#include "core/quietreminder/QuietReminderSourceState.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace quillet {

class QuietReminderBadgeView;

class QuietReminderController : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds tickInterval{500};

    // The picture the mini window shows now; nothing while it shows none (or an error).
    using ImageProvider = std::function<std::optional<QImage>()>;

    // `window` is the mini window whose showing and hiding the reminder follows.
    QuietReminderController(QuietReminderMonitor monitor, QuietReminderBadgeView& badge,
                            QWidget& window, ImageProvider imageProvider,
                            NotificationCenter& center = NotificationCenter::defaultCenter());
    ~QuietReminderController() override;

    // Starts the tick when it can matter now; later showing and the setting keep it going.
    void start();
    // One tick: reads the settings, samples the picture and shows or hides the badge.
    void tick();
    // Stops the tick for good, forgets the count and hides the badge.
    void stop();

    // The source's state as the mini window sees it; a change forgets the count.
    void setSourceState(QuietReminderSourceState state);

    const QuietReminderMonitor& monitor() const { return quietMonitor; }
    bool isTicking() const { return timer.isActive(); }

    // Seconds of a monotonic clock; the process's steady clock unless a test sets it.
    std::function<double()> uptime;
    // Asked at every tick before the picture is sampled, so a source that stopped being
    // readable since the last event is not mistaken for a still one.
    std::function<QuietReminderSourceState()> currentSourceState;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Forgets the count and hides the badge.
    void clear();
    // The badge shows exactly when the monitor says so.
    void syncBadge();
    void enabledChanged();
    void startTickingIfUseful();

    QuietReminderMonitor quietMonitor;
    QPointer<QuietReminderBadgeView> badge;
    QPointer<QWidget> window;
    ImageProvider imageProvider;
    QuietReminderFrameSampler sampler;
    QTimer timer;
    bool started = false;
    NotificationCenter::Observation enabledObserver;
};

} // namespace quillet
