// Work scheduled to run once on the main thread after a delay, cancelled by destroying the
// task. It may be destroyed from inside its own work (an owner dropping its pending task when
// it runs): the timer goes away only after the current event.
#pragma once

#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

namespace quillet {

class DelayedTask {
public:
    DelayedTask(std::chrono::milliseconds delay, std::function<void()> work);
    DelayedTask(const DelayedTask&) = delete;
    DelayedTask& operator=(const DelayedTask&) = delete;
    ~DelayedTask();

    // Not run and not cancelled yet.
    bool isPending() const;

private:
    QPointer<QTimer> timer;
    bool ran = false;
};

} // namespace quillet
