/*
 * These tests check that the serial worker runs submitted jobs one at a time, in submission order,
 * on a thread other than the main thread. Each answer is posted back to the main thread for a
 * receiving QObject. An answer is dropped when its receiver is destroyed first, or when the worker
 * itself is destroyed. waitUntil and drain run the main thread's event loop until the awaited
 * answers have arrived.
 */
#include "app/catalog/SerialWorker.h"
#include "tests/app/catalog/MainThreadWait.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace quillet {
namespace {

TEST(SerialWorker, RunsLookupsInOrderOffTheMainThreadAndAnswersOnIt) {
    SerialWorker worker;
    QObject receiver;
    QThread* const mainThread = QThread::currentThread();
    std::vector<int> answers;
    std::vector<bool> ranOnMainThread;
    std::vector<bool> answeredOnMainThread;
    for (int i = 0; i < 20; ++i) {
        worker.submit(
            &receiver,
            [&ranOnMainThread, mainThread, i] {
                // Only the worker writes here, one job at a time.
                ranOnMainThread.push_back(QThread::currentThread() == mainThread);
                return i;
            },
            [&, mainThread](int value) {
                answers.push_back(value);
                answeredOnMainThread.push_back(QThread::currentThread() == mainThread);
            });
    }
    // All twenty answers must arrive within the wait. Their order then shows that the jobs ran and
    // were answered in submission order.
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 20; }));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(answers[i], i);
        EXPECT_FALSE(ranOnMainThread[i]);
        EXPECT_TRUE(answeredOnMainThread[i]);
    }
}

TEST(SerialWorker, DropsTheAnswerWhenTheReceiverIsGone) {
    SerialWorker worker;
    auto receiver = std::make_unique<QObject>();
    bool answered = false;
    bool ran = false;
    worker.submit(
        receiver.get(), [&ran] { return ran = true; }, [&](bool) { answered = true; });
    // The receiver is destroyed before the answer can be delivered. drain then waits until the job
    // has run on the worker.
    receiver.reset();
    ASSERT_TRUE(drain(worker));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(answered);
}

TEST(SerialWorker, DestroyedWorkerAnswersNothingMore) {
    bool answered = false;
    std::atomic<bool> started = false;
    QObject receiver;
    {
        SerialWorker worker;
        worker.submit(
            &receiver,
            [&started] {
                started = true;
                return 1;
            },
            [&](int) { answered = true; });
        // Spins until the job has started, so the worker is destroyed while that job is still
        // running.
        while (!started)
            std::this_thread::yield();
        // Destruction waits for the running lookup, whose answer is then already queued.
    }
    // Runs the event loop so that any answer still queued would be delivered; the check is that
    // none is.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(answered);
}

} // namespace
} // namespace quillet
