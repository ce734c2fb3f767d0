// Waiting in tests for answers that arrive through the main thread's event loop.
#pragma once

#include "app/catalog/SerialWorker.h"

#include <QCoreApplication>
#include <QTest>

#include <functional>

namespace quillet {

// Runs the event loop until `condition` holds; false if it still does not after 5 s.
inline bool waitUntil(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 5000);
}

// Returns once every lookup submitted to `worker` before the call has been answered (the
// worker is serial, so an answer to a later lookup comes after all of theirs).
inline bool drain(SerialWorker& worker) {
    QObject receiver;
    bool done = false;
    worker.submit(
        &receiver, [] { return 0; }, [&](int) { done = true; });
    return waitUntil([&] { return done; });
}

} // namespace quillet
