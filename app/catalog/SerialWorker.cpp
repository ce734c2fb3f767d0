/*
 * A mutex-guarded deque drained by one thread; enqueue and the destructor wake it through the
 * condition variable, and results go back by posting to a main-thread QObject.
 */
#include "app/catalog/SerialWorker.h"

#include <QMetaObject>

namespace quillet {

SerialWorker::SerialWorker() : thread([this] { run(); }) {}

SerialWorker::~SerialWorker() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
        jobs.clear();
    }
    wake.notify_one();
    thread.join();
}

void SerialWorker::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex);
        if (stopping)
            return;
        jobs.push_back(std::move(job));
    }
    wake.notify_one();
}

void SerialWorker::deliver(std::function<void()> call) {
    QMetaObject::invokeMethod(&mainThreadContext, std::move(call), Qt::QueuedConnection);
}

void SerialWorker::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (stopping)
                return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        // Runs outside the lock, so submissions during a long job do not block; a job already
        // taken still finishes before the destructor's join returns.
        job();
    }
}

} // namespace quillet
