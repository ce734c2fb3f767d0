#include "app/miniwindow/DelayedTask.h"

namespace quillet {

DelayedTask::DelayedTask(std::chrono::milliseconds delay, std::function<void()> work)
    : timer(new QTimer) {
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [this, work = std::move(work)] {
        ran = true;
        // `work` may destroy this task (and so this lambda's owner's owner): keep a copy.
        const std::function<void()> run = work;
        run();
    });
    timer->start(delay);
}

DelayedTask::~DelayedTask() {
    if (timer) {
        timer->stop();
        timer->disconnect();
        timer->deleteLater();
    }
}

bool DelayedTask::isPending() const {
    return !ran && timer && timer->isActive();
}

} // namespace quillet
