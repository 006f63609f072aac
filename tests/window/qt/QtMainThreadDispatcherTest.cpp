// Worker calls carried by the Qt event loop.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "window/qt/QtMainThreadDispatcher.h"

using namespace tarvelin;

// The thread that runs the tests is the main thread throughout, and a std::thread plays the
// worker.
class QtMainThreadDispatcherTest : public QObject {
    Q_OBJECT

  private slots:
    void callRunsOnTheMainThreadWhileTheWorkerWaits() {
        QtMainThreadDispatcher dispatcher;
        // A plain pointer and int are enough, as they are read after the worker has been joined;
        // returned is atomic because it is polled while the worker still runs.
        QThread* ranOn = nullptr;
        std::atomic<bool> returned{false};
        int value = 0;
        std::thread worker([&] {
            dispatcher.RunOnMainThread([&] {
                ranOn = QThread::currentThread();
                value = 42;
            });
            returned = true;
        });
        // The wait must come before the join: RunOnMainThread holds the worker until this thread
        // has run the call, so joining first would leave each waiting for the other.
        QVERIFY(QTest::qWaitFor([&] { return returned.load(); }, 10000));
        worker.join();
        QCOMPARE(ranOn, QThread::currentThread());
        QCOMPARE(value, 42);
    }

    void errorOnTheMainThreadIsRaisedInTheWorker() {
        QtMainThreadDispatcher dispatcher;
        std::string caught;
        std::atomic<bool> returned{false};
        std::thread worker([&] {
            // An exception that leaves a thread's function ends the whole program, so it is caught
            // in the worker and its text is carried out.
            try {
                dispatcher.RunOnMainThread([] { throw std::runtime_error("window gone"); });
            } catch (const std::exception& e) {
                caught = e.what();
            }
            returned = true;
        });
        dispatcher.ProcessUntil([&] { return returned.load(); });
        worker.join();
        QCOMPARE(QString::fromStdString(caught), QString("window gone"));
    }

    // A worker queuing faster than it wakes the loop: a call queued right after the last one
    // ran, too soon for a wake-up of its own, still runs soon, with no later call to bring it.
    void queuedCallsRunSoonAlsoWithoutAWakeUpOfTheirOwn() {
        QtMainThreadDispatcher dispatcher;
        std::vector<int> order;
        std::atomic<bool> firstRan{false};
        std::atomic<bool> secondRan{false};
        std::thread worker([&] {
            dispatcher.QueueOnMainThread([&] {
                order.push_back(0);
                firstRan = true;
            });
            while (!firstRan) std::this_thread::yield();
            // firstRan is set inside the first call, so this one may be queued while the main
            // thread is still busy serving the first.
            dispatcher.QueueOnMainThread([&] {
                order.push_back(1);
                secondRan = true;
            });
        });
        QEventLoop loop;
        QTimer check, giveUp;
        connect(&check, &QTimer::timeout, [&] {
            if (secondRan) loop.quit();
        });
        // Ends the loop after a second, so that a second call that does not come fails the check
        // below instead of hanging the test.
        connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
        check.start(1);
        giveUp.start(1000);
        loop.exec();
        worker.join();
        QVERIFY(secondRan);
        QCOMPARE(order, (std::vector<int>{0, 1}));
        // The queued call does not make the worker wait and the other does, yet both must keep one
        // common order: 2 before 3.
        std::thread later([&] {
            dispatcher.QueueOnMainThread([&] { order.push_back(2); });
            dispatcher.RunOnMainThread([&] { order.push_back(3); });
        });
        // order needs no lock: the calls that fill it run on this thread, inside this wait.
        QVERIFY(QTest::qWaitFor([&] { return order.size() == 4; }, 1000));
        later.join();
        QCOMPARE(order, (std::vector<int>{0, 1, 2, 3}));
    }

    // The window waits for a worker this way while it closes: the worker's calls are served,
    // other events (user input) wait.
    void processUntilServesWorkerCallsOnly() {
        QtMainThreadDispatcher dispatcher;
        bool otherEventRan = false;
        // Posted to the dispatcher itself, so the test shows that even an ordinary event for that
        // same object has to wait.
        QMetaObject::invokeMethod(
            &dispatcher, [&] { otherEventRan = true; }, Qt::QueuedConnection);
        std::atomic<int> calls{0};
        std::atomic<bool> finished{false};
        std::thread worker([&] {
            for (int i = 0; i < 100; ++i) dispatcher.RunOnMainThread([&] { ++calls; });
            // Set after the hundredth call has returned, so ProcessUntil cannot end with a call
            // still open.
            finished = true;
        });
        dispatcher.ProcessUntil([&] { return finished.load(); });
        worker.join();
        QCOMPARE(calls.load(), 100);
        QVERIFY(!otherEventRan);
        // The event was held back and not lost: ordinary processing now delivers it.
        QCoreApplication::processEvents();
        QVERIFY(otherEventRan);
    }
};

QTEST_MAIN(QtMainThreadDispatcherTest)
#include "QtMainThreadDispatcherTest.moc"
