// The window's one way off the GUI thread: the work runs on a thread of its own, its result comes
// back on the GUI thread, and nothing comes back to a context that is gone or a call stopped.
#include "ui/BackgroundCall.h"

#include "WindowFixture.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace vemto {
namespace {

class BackgroundCallTest : public test::WindowTestCase {
    Q_OBJECT
private Q_SLOTS:
    void theResultReachesTheGuiThreadOnceTheWorkHasEnded();
    void aContextThatIsGoneGetsNoCall();
    void stopEndsTheWorkAndDropsItsResult_data();
    void stopEndsTheWorkAndDropsItsResult();
};

void BackgroundCallTest::theResultReachesTheGuiThreadOnceTheWorkHasEnded() {
    BackgroundCall call;
    QObject context;
    std::thread::id workThread;
    std::atomic<bool> workEnded{false};
    std::optional<int> received;
    QThread* doneThread = nullptr;
    bool workEndedBeforeDone = false;
    call.start(
        &context,
        [&](std::stop_token) {
            workThread = std::this_thread::get_id();
            workEnded = true;
            return 42;
        },
        [&](int result) {
            received = result;
            doneThread = QThread::currentThread();
            workEndedBeforeDone = workEnded;
        });
    QVERIFY(call.running());
    QVERIFY2(!received, "the result waits for the GUI thread's event loop");

    QTRY_VERIFY(received.has_value());
    QCOMPARE(*received, 42);
    QCOMPARE(doneThread, QThread::currentThread());
    QVERIFY(workThread != std::this_thread::get_id());
    QVERIFY(workEndedBeforeDone);
    QVERIFY(!call.running());
}

void BackgroundCallTest::aContextThatIsGoneGetsNoCall() {
    BackgroundCall call;
    auto context = std::make_unique<QObject>();
    std::latch gate(1);
    bool called = false;
    call.start(
        context.get(),
        [&](std::stop_token) {
            gate.wait();
            return 1;
        },
        [&](int) { called = true; });
    context.reset();
    gate.count_down();
    QTRY_VERIFY(!call.running()); // the result has come back
    QVERIFY(!called);
}

void BackgroundCallTest::stopEndsTheWorkAndDropsItsResult_data() {
    QTest::addColumn<bool>("waitsForTheStop");
    QTest::newRow("work still going") << true;
    QTest::newRow("result on its way") << false;
}

void BackgroundCallTest::stopEndsTheWorkAndDropsItsResult() {
    QFETCH(bool, waitsForTheStop);
    BackgroundCall call;
    QObject context;
    bool called = false;
    call.start(
        &context,
        [waitsForTheStop](std::stop_token stop) {
            if (waitsForTheStop) {
                std::mutex mutex;
                std::condition_variable_any stopped;
                std::unique_lock lock(mutex);
                stopped.wait(lock, stop, [] { return false; });
            }
            return 1;
        },
        [&](int) { called = true; });
    call.stop(); // the work has ended when it returns: its result is posted or never will be
    QVERIFY(!call.running());
    QCoreApplication::processEvents();
    QVERIFY(!called);
}

} // namespace
} // namespace vemto

QTEST_GUILESS_MAIN(vemto::BackgroundCallTest)
#include "BackgroundCallTest.moc"
