// One background thread that runs lookups one at a time, in the order they were submitted
// (window-list reads, source-window element searches: X round trips that must not stall the
// event loop). Each result is handed back on the main thread to a receiver held weakly: once
// the receiver is destroyed, its result is dropped. One worker is shared by every lookup.
//
// Create and destroy it on the main thread. Destroying it drops the lookups that have not
// started, waits for the one running, and delivers nothing more.
#pragma once

#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace quillet {

class SerialWorker {
public:
    SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;
    ~SerialWorker();

    // Runs `work` on the worker thread, then `done` with its result on the main thread if
    // `receiver` still exists then.
    template <class Work, class Done> void submit(QObject* receiver, Work work, Done done) {
        using Value = std::invoke_result_t<Work&>;
        QPointer<QObject> weakReceiver(receiver);
        enqueue([this, weakReceiver, work = std::move(work), done = std::move(done)]() mutable {
            auto value = std::make_shared<Value>(work());
            deliver([weakReceiver, value, done = std::move(done)]() mutable {
                if (weakReceiver)
                    done(std::move(*value));
            });
        });
    }

private:
    void enqueue(std::function<void()> job);
    // Queues `call` on the main thread's event loop.
    void deliver(std::function<void()> call);
    void run();

    // Lives on the main thread; queued deliveries die with it.
    QObject mainThreadContext;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::thread thread;
};

} // namespace quillet
