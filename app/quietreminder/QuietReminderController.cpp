/*
 * Connects a mini window, its badge and a QuietReminderMonitor through a coarse 500 ms timer. Each
 * tick rereads the preferences, updates the source state, samples the picture the mini window
 * shows now and feeds it to the monitor, then makes the badge's visibility match the monitor's.
 * The window's Show and Hide events, seen through an event filter, and the enabled-preference
 * notification start and stop the timer. start() must run before any of them take effect.
 */
#include "app/quietreminder/QuietReminderController.h"

#include "app/quietreminder/QuietReminderBadgeView.h"
#include "app/shell/Uptime.h"
#include "core/preferences/PreferenceNotifications.h"
#include "core/preferences/VindlePreferences.h"

#include <QEvent>
#include <QWidget>

namespace quillet {

QuietReminderController::QuietReminderController(QuietReminderMonitor monitor,
                                                 QuietReminderBadgeView& badgeView,
                                                 QWidget& miniWindow, ImageProvider provider,
                                                 NotificationCenter& center)
    : uptime(uptimeSeconds), quietMonitor(monitor), badge(&badgeView), window(&miniWindow),
      imageProvider(std::move(provider)) {
    timer.setInterval(tickInterval);
    // Ticks may drift a little so the system can bundle them with other wake-ups.
    timer.setTimerType(Qt::CoarseTimer);
    connect(&timer, &QTimer::timeout, this, &QuietReminderController::tick);
    // The filter sees the window's Show and Hide events; the destructor and stop() remove it.
    window->installEventFilter(this);
    // stop() resets this observation, so later preference changes no longer reach the controller.
    enabledObserver = center.addObserver(PreferenceNotification::quietReminderEnabledDidChange,
                                         [this] { enabledChanged(); });
}

QuietReminderController::~QuietReminderController() {
    if (window)
        window->removeEventFilter(this);
}

void QuietReminderController::start() {
    started = true;
    startTickingIfUseful();
}

void QuietReminderController::startTickingIfUseful() {
    // The isActive() check matters because QTimer::start() on a running timer restarts its
    // interval and would delay the next tick.
    if (started && !timer.isActive() && window && window->isVisible() &&
        VindlePreferences::quietReminderEnabled())
        timer.start();
}

void QuietReminderController::stop() {
    started = false;
    timer.stop();
    enabledObserver.reset();
    if (window)
        window->removeEventFilter(this);
    // Also hides the badge, through syncBadge().
    clear();
}

void QuietReminderController::clear() {
    quietMonitor.reset();
    syncBadge();
}

void QuietReminderController::syncBadge() {
    // setVisible() is called only when the badge differs from the monitor.
    if (badge && badge->isVisible() != quietMonitor.isVisible())
        badge->setVisible(quietMonitor.isVisible());
}

void QuietReminderController::setSourceState(QuietReminderSourceState state) {
    // The monitor may forget its count on a change, so the badge is synced at once.
    quietMonitor.setSourceState(state);
    syncBadge();
}

void QuietReminderController::tick() {
    // Without a badge there is nothing to show or hide.
    if (!badge)
        return;
    // A closed or hidden window stops the tick; a later Show event starts it again.
    if (!window || !window->isVisible()) {
        clear();
        timer.stop();
        return;
    }
    // Rereading each tick lets a changed threshold or switch apply within half a second.
    quietMonitor.configure(VindlePreferences::quietReminderEnabled(),
                           VindlePreferences::quietReminderStillThreshold());
    if (!quietMonitor.isEnabled()) {
        // Nothing to watch until the setting comes back on (enabledChanged).
        clear();
        timer.stop();
        return;
    }
    if (currentSourceState)
        quietMonitor.setSourceState(currentSourceState());
    // A source that is not live clears the count but keeps the timer, so counting resumes once it
    // is live again.
    if (quietMonitor.sourceState() != QuietReminderSourceState::live) {
        clear();
        return;
    }
    const std::optional<QImage> image = imageProvider ? imageProvider() : std::nullopt;
    const std::optional<QuietReminderSample> sample = image ? sampler.sample(*image) : std::nullopt;
    // No picture, or one that cannot be reduced, counts as not still.
    if (!sample) {
        clear();
        return;
    }
    // The monitor decides from the sample and the time when the badge shows.
    quietMonitor.ingest(*sample, uptime());
    syncBadge();
}

void QuietReminderController::enabledChanged() {
    // Before start(), or after stop(), notifications are ignored.
    if (!started)
        return;
    if (VindlePreferences::quietReminderEnabled()) {
        startTickingIfUseful();
        return;
    }
    // Switched off: the badge goes now, not at the next tick.
    tick();
}

bool QuietReminderController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window && started) {
        if (event->type() == QEvent::Show)
            startTickingIfUseful();
        else if (event->type() == QEvent::Hide) {
            // A hidden mini window counts afresh once it is shown again.
            timer.stop();
            clear();
        }
    }
    // The event is never consumed; the window handles it as usual.
    return QObject::eventFilter(watched, event);
}

} // namespace quillet
