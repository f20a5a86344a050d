// The power-off after the day's run, from the window: "60 秒后关机" with 取消 in the window and
// the tray, 停止 cancels too, and no power-off while somebody works at the window.
#include "WindowFixture.h"
#include "app/PowerOffCountdown.h"
#include "ui/CDlgTimeSetting.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace vemto {
namespace {

using namespace test;

const std::vector<FakeAccount> kMarketplace{{"seller01", "pass01", {}, {}}};

TimePoint At(int hour, int minute, int second) {
    return LocalTime(2024, 3, 15, hour, minute, second);
}

class PowerOffTest : public test::WindowTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void theRunsEndCountsDownAndPowersOff();
    void cancelInTheWindowLeavesTheComputerOn();
    void theTrayCancelsAndStopCancelsTheNextCountdown();
    void aClickInTheWindowLatelyKeepsTheComputerOn();

private:
    QLabel& countdownLabel() { return Child<QLabel>(f_->window(), "powerOffLabel"); }
    QPushButton& cancelButton() { return Child<QPushButton>(f_->window(), "cancelPowerOffButton"); }
    QAction& trayCancel() {
        return Child<QAction>(Child<QMenu>(f_->window(), "trayMenu"), "cancelPowerOffAction");
    }
    // Moves the clock until the window shows the countdown; the run ends at 10:00:05.
    bool countdownShown() {
        return f_->advanceClockUntil([&] { return countdownLabel().isVisible(); }, At(10, 0, 5));
    }
    // Moves the clock on by span (waiting for the countdown's thread each time).
    void moveClockBy(std::chrono::seconds span) {
        const TimePoint until = f_->clock().now() + span;
        QVERIFY(f_->advanceClockUntil([&] { return f_->clock().now() >= until; }, until));
    }
    std::unique_ptr<WindowFixture> f_;
};

void PowerOffTest::init() {
    f_ = std::make_unique<WindowFixture>(kMarketplace);
    f_->db().store().execute("INSERT INTO tbl_sysconfig (autorun, shutdown, settime) VALUES (0, 1, 0)");
    f_->db().addOffer("1001", "不锈钢保温杯", "杯子", "seller01", "10:00:05");
    f_->storeAccount("seller01", "pass01");
    QVERIFY(f_->startWindow());
    QVERIFY(!countdownLabel().isVisible());
    QVERIFY(!cancelButton().isVisible());
    QVERIFY(!trayCancel().isVisible());
}

void PowerOffTest::cleanup() {
    f_.reset();
}

void PowerOffTest::theRunsEndCountsDownAndPowersOff() {
    QVERIFY(countdownShown());
    QTRY_COMPARE(countdownLabel().text(), QStringLiteral("60 秒后关机"));
    QVERIFY(cancelButton().isVisible());
    QVERIFY(trayCancel().isVisible());
    QCOMPARE(f_->power().requests.load(), 0);

    moveClockBy(std::chrono::seconds(45));
    QTRY_COMPARE(countdownLabel().text(), QStringLiteral("15 秒后关机"));
    QCOMPARE(f_->power().requests.load(), 0);
    moveClockBy(std::chrono::seconds(15));
    QTRY_COMPARE(f_->power().requests.load(), 1);
    QTRY_VERIFY(!countdownLabel().isVisible());
}

void PowerOffTest::cancelInTheWindowLeavesTheComputerOn() {
    QVERIFY(countdownShown());
    moveClockBy(std::chrono::seconds(10));
    cancelButton().click();
    QVERIFY(!countdownLabel().isVisible());
    QVERIFY(!cancelButton().isVisible());
    QVERIFY(!trayCancel().isVisible());
    QVERIFY(!f_->window().core().powerOffCounting());
    f_->clock().advanceBy(std::chrono::minutes(5));
    QTest::qWait(50);
    QCOMPARE(f_->power().requests.load(), 0);
    QTRY_VERIFY(!countdownLabel().isVisible()); // a late second of the countdown shows nothing
}

void PowerOffTest::theTrayCancelsAndStopCancelsTheNextCountdown() {
    QVERIFY(countdownShown());
    trayCancel().trigger();
    QVERIFY(!f_->window().core().powerOffCounting());
    QVERIFY(!countdownLabel().isVisible());

    // 执行 again: nothing is left to repost today, the run ends at once and counts down again.
    auto& page = f_->offerList();
    Child<QPushButton>(page, "runButton").click();
    QVERIFY(f_->advanceClockUntil([&] { return countdownLabel().isVisible(); },
                                  f_->clock().now() + std::chrono::seconds(10)));
    Child<QPushButton>(page, "stopButton").click();
    QVERIFY(!f_->window().core().powerOffCounting());
    QTRY_VERIFY(!countdownLabel().isVisible());
    f_->clock().advanceBy(std::chrono::minutes(5));
    QTest::qWait(50);
    QCOMPARE(f_->power().requests.load(), 0);
}

void PowerOffTest::aClickInTheWindowLatelyKeepsTheComputerOn() {
    // The person clicks into the offer list at 10:00:00; the run ends five seconds later.
    QTest::mouseClick(OfferTable(f_->offerList()).viewport(), Qt::LeftButton);
    QVERIFY(
        f_->advanceClockUntil([&] { return f_->window().core().liveRunParticipants() == 0; }, At(10, 0, 5)));
    QTRY_VERIFY(Child<QLabel>(f_->window(), "networkStatusLabel").text() ==
                QString::fromUtf8(kPowerOffPresenceNotice));
    QVERIFY(!countdownLabel().isVisible());
    QVERIFY(!f_->window().core().powerOffCounting());
    f_->clock().advanceBy(std::chrono::minutes(5));
    QTest::qWait(50);
    QCOMPARE(f_->power().requests.load(), 0);
}

} // namespace
} // namespace vemto

QTEST_MAIN(vemto::PowerOffTest)
#include "PowerOffTest.moc"
