// A completion that may be called on any thread, turned into one that runs on the main
// thread and only while its receiver still exists.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

namespace quillet {

// Make it on the main thread. Calling the result queues `done` on the main thread's event
// loop; it is dropped if `receiver` is gone by then.
template <class T>
std::function<void(T)> deliveredOnMainThread(QObject* receiver, std::function<void(T)> done) {
    return [weakReceiver = QPointer<QObject>(receiver), done = std::move(done)](T value) {
        auto shared = std::make_shared<T>(std::move(value));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weakReceiver, done, shared] {
                if (weakReceiver)
                    done(std::move(*shared));
            },
            Qt::QueuedConnection);
    };
}

} // namespace quillet
