// Worker calls carried by the Qt event loop.
#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "window/qt/QtMainThreadDispatcher.h"

using namespace tarvelin;

// In each test a worker thread sets an atomic flag after its last call, the main thread serves
// events until it sees that flag, and only then joins. Plain locals are read after the join, when
// the worker can no longer touch them.
class QtMainThreadDispatcherTest : public QObject {
    Q_OBJECT

  private slots:
    void callRunsOnTheMainThreadWhileTheWorkerWaits() {
        QtMainThreadDispatcher dispatcher;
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
        // Serving has to come before the join: the call runs on this thread, so joining first
        // would leave both threads waiting for each other.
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
            try {
                // The lambda throws on the main thread, yet the catch around the call sits in the
                // worker, so the exception has to cross threads with its text intact.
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

    // The window waits for a worker this way while it closes: the worker's calls are served,
    // other events (user input) wait.
    void processUntilServesWorkerCallsOnly() {
        QtMainThreadDispatcher dispatcher;
        bool otherEventRan = false;
        // Queued, because a direct call on this same thread would run at once. It is posted before
        // the worker starts, so ProcessUntil has to pass over it without dropping it;
        // processEvents then delivers it.
        QMetaObject::invokeMethod(
            &dispatcher, [&] { otherEventRan = true; }, Qt::QueuedConnection);
        std::atomic<int> calls{0};
        std::atomic<bool> finished{false};
        std::thread worker([&] {
            for (int i = 0; i < 100; ++i) dispatcher.RunOnMainThread([&] { ++calls; });
            finished = true;
        });
        dispatcher.ProcessUntil([&] { return finished.load(); });
        worker.join();
        QCOMPARE(calls.load(), 100);
        QVERIFY(!otherEventRan);
        QCoreApplication::processEvents();
        QVERIFY(otherEventRan);
    }
};

QTEST_MAIN(QtMainThreadDispatcherTest)
#include "QtMainThreadDispatcherTest.moc"
