// Runs from the window: "执行" and "停止", the locked buttons, rows marked by the workers, the
// immediate repost of a selection and the daily reset, on a manual clock.
#include "WindowFixture.h"
#include "ui/CDlgTimeSetting.h"
#include "ui/MessageBoxService.h"
#include "ui/OfferTableModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace vemto {
namespace {

using namespace test;

const std::vector<FakeAccount> kMarketplace{{"seller01", "pass01", {}, {}}};

QStringList List(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts) {
        list.append(QString::fromUtf8(text));
    }
    return list;
}

TimePoint At(int hour, int minute, int second) {
    return LocalTime(2024, 3, 15, hour, minute, second);
}

class RunTest : public test::WindowTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void aRunRepostsThePlannedOffersAndMarksTheirRows();
    void stopEndsTheRunAtOnceAndRunStartsAgain();
    void aFailingRepostIsANoticeAndStopEndsTheWorker();
    void immediateRepostMarksTheRowsOneByOne();
    void dailyResetShowsEveryRowNotReposted();
    void runAsksWhatToDoWithPassedTimes();

private:
    CDlgTimeSetting& page() { return f_->offerList(); }
    QPushButton* button(QWidget& parent, const char* name) {
        return parent.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // The seven buttons a run locks, on three pages.
    QList<QPushButton*> lockedByARun();
    bool rowsReposted(const QStringList& gids);
    QStringList repostedIds();
    std::unique_ptr<WindowFixture> f_;
};

void RunTest::init() {
    f_ = std::make_unique<WindowFixture>(kMarketplace);
    TestDatabase& db = f_->db();
    db.addOffer("1001", "不锈钢保温杯", "杯子", "seller01", "09:00:00"); // past: caught up at once
    db.addOffer("1002", "紫砂茶壶", "茶壶", "seller01", "10:00:05");
    db.addOffer("1003", "玻璃杯", "杯子", "seller01", "10:00:10");
    db.addOffer("1004", "茶盘", "茶壶", "seller01", "09:30:00", 1); // reposted today already
    db.addOffer("1005", "竹筷", "餐具", "seller01");                // not planned
    f_->storeAccount("seller01", "pass01");
    QVERIFY(f_->startWindow());
    QCOMPARE(OfferRows(page()).rowCount(), 5);
}

void RunTest::cleanup() {
    f_.reset();
}

QList<QPushButton*> RunTest::lockedByARun() {
    return {button(page(), "runButton"),
            button(page(), "planButton"),
            button(f_->fetchPage(), "fetchButton"),
            button(f_->fetchPage(), "updateButton"),
            button(f_->fetchPage(), "clearButton"),
            button(f_->settingsPage(), "addUserButton"),
            button(f_->settingsPage(), "deleteUserButton")};
}

bool RunTest::rowsReposted(const QStringList& gids) {
    const QStringList ids = ColumnOf(page(), OfferTableModel::OfferId);
    const QStringList status = ColumnOf(page(), OfferTableModel::Status);
    for (const QString& gid : gids) {
        if (status.at(ids.indexOf(gid)) != QStringLiteral("已重发")) {
            return false;
        }
    }
    return true;
}

// The reposts the marketplace took: requests with a live session (a request without one is sent
// to the sign-in page, and the account is signed in again).
QStringList RunTest::repostedIds() {
    QStringList ids;
    for (const RecordedRepost& repost : f_->marketplace().reposts()) {
        if (!repost.account.empty()) {
            ids.append(QString::fromStdString(repost.offerId));
        }
    }
    return ids;
}

void RunTest::aRunRepostsThePlannedOffersAndMarksTheirRows() {
    // The start-up's run locks the seven buttons; "停止" stays usable.
    for (QPushButton* locked : lockedByARun()) {
        QTRY_VERIFY2(!locked->isEnabled(), qPrintable(locked->objectName()));
    }
    QVERIFY(button(page(), "stopButton")->isEnabled());

    QVERIFY(f_->advanceClockUntil(
        [&] {
            return rowsReposted(List({"1001", "1002", "1003"}));
        },
        At(10, 1, 0)));
    QCOMPARE(repostedIds(), List({"1001", "1002", "1003"}));
    QCOMPARE(ColumnOf(page(), OfferTableModel::Status),
             List({"已重发", "已重发", "已重发", "已重发", "未重发"}));
    // The count follows with the marks, within a tenth of a second.
    QTRY_COMPARE(RepostedCount(page()), std::size_t{4});
    QCOMPARE(StoreColumn(f_->db().store(), "SELECT GSENDED FROM tbl_goods ORDER BY GID", "GSENDED"),
             List({"1", "1", "1", "1", "0"}));
    // The run ends with its last offer: the buttons are free again, the computer stays on.
    for (QPushButton* locked : lockedByARun()) {
        QTRY_VERIFY2(locked->isEnabled(), qPrintable(locked->objectName()));
    }
    QCOMPARE(f_->power().requests.load(), 0);
}

void RunTest::stopEndsTheRunAtOnceAndRunStartsAgain() {
    QVERIFY(f_->advanceClockUntil([&] { return rowsReposted(List({"1001", "1002"})); }, At(10, 0, 9)));
    button(page(), "stopButton")->click();
    for (QPushButton* locked : lockedByARun()) {
        QTRY_VERIFY2(locked->isEnabled(), qPrintable(locked->objectName()));
    }
    f_->clock().advanceTo(At(10, 5, 0));
    QTest::qWait(100);
    QCOMPARE(repostedIds(), List({"1001", "1002"}));
    QCOMPARE(ColumnOf(page(), OfferTableModel::Status).at(2), QStringLiteral("未重发"));

    // "执行" asks about the offer whose time has passed; "立即补发" (Enter) catches it up.
    ClearShownBoxes();
    button(page(), "runButton")->click();
    QCOMPARE(ShownTexts().size(), 1);
    QVERIFY(ShownTexts().first().startsWith(QStringLiteral("今天已有 1 条计划时间已过：")));
    QTRY_VERIFY(!button(page(), "runButton")->isEnabled());
    QVERIFY(f_->advanceClockUntil([&] { return rowsReposted(List({"1003"})); }, At(10, 6, 0)));
    QCOMPARE(repostedIds(), List({"1001", "1002", "1003"}));
    QTRY_COMPARE(RepostedCount(page()), std::size_t{4}); // shown with the marks
}

void RunTest::aFailingRepostIsANoticeAndStopEndsTheWorker() {
    MessageBoxService::setDefaultAnswer(std::nullopt); // a box would really be shown
    f_->marketplace().setFault(R"({"path":"/offer/deal_my_offer.htm","status":500})");
    auto* status = f_->window().findChild<QLabel*>(QStringLiteral("networkStatusLabel"));
    // Six failed attempts: the offer is tried again later, and the window says so without a box.
    QVERIFY(f_->advanceClockUntil(
        [&] { return status->text().contains(QStringLiteral("平台返回错误（HTTP 500），已重试6次，")); },
        At(10, 1, 0)));
    QVERIFY(status->isVisible());
    QVERIFY(OpenMessageBox() == nullptr);

    button(page(), "stopButton")->click();
    for (QPushButton* locked : lockedByARun()) {
        QTRY_VERIFY2(locked->isEnabled(), qPrintable(locked->objectName()));
    }
    QTRY_COMPARE(f_->window().core().liveRunParticipants(), 0);
    // The stopped worker sends nothing more, even once the marketplace answers again.
    f_->marketplace().clearFaults();
    f_->clock().advanceTo(At(10, 30, 0));
    QTest::qWait(50);
    QVERIFY(f_->marketplace().reposts().empty());
    QCOMPARE(ColumnOf(page(), OfferTableModel::Status).at(0), QStringLiteral("未重发"));
}

void RunTest::immediateRepostMarksTheRowsOneByOne() {
    QVERIFY(f_->stopStartupRun());
    f_->marketplace().setFault(R"({"path":"/offer/deal_my_offer.htm","delay_ms":300})");
    QTableView& table = OfferTable(page());
    for (int row : {4, 3, 1}) { // 1005, 1004 (reposted already), 1002
        table.selectionModel()->select(OfferRows(page()).index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QVERIFY(page().showContextMenu(QPoint(5, 5)));
    OfferContextMenu(page()).findChild<QAction*>(QStringLiteral("repostNowAction"))->trigger();
    OfferContextMenu(page()).hide();

    // While it goes, no second immediate repost, run or planning can start.
    QVERIFY(!button(page(), "runButton")->isEnabled());
    QVERIFY(!button(page(), "planButton")->isEnabled());
    QVERIFY(!page().showContextMenu(QPoint(5, 5)));
    table.clearSelection(); // the selection was taken when the command was chosen

    // Once it has ended they can again.
    QTRY_VERIFY_WITH_TIMEOUT(button(page(), "runButton")->isEnabled(), 10000);
    QCOMPARE(repostedIds(), List({"1002", "1005"}));
    QCOMPARE(ColumnOf(page(), OfferTableModel::Status),
             List({"未重发", "已重发", "未重发", "已重发", "已重发"}));
    QCOMPARE(RepostedCount(page()), std::size_t{3});
    QCOMPARE(StoreColumn(f_->db().store(), "SELECT GSENDED FROM tbl_goods ORDER BY GID", "GSENDED"),
             List({"0", "1", "0", "1", "1"}));
    QVERIFY(button(page(), "runButton")->isEnabled());
    QVERIFY(button(page(), "planButton")->isEnabled());
    QVERIFY(ShownTexts().isEmpty());

    // A selection reposted already today is not sent again, and the window says why.
    table.selectionModel()->select(OfferRows(page()).index(4, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QVERIFY(page().showContextMenu(QPoint(5, 5)));
    OfferContextMenu(page()).findChild<QAction*>(QStringLiteral("repostNowAction"))->trigger();
    OfferContextMenu(page()).hide();
    QCOMPARE(ShownTexts(), List({"选中的信息今天都已重发过，每条信息每天只重发一次"}));
    QCOMPARE(repostedIds(), List({"1002", "1005"}));
}

void RunTest::dailyResetShowsEveryRowNotReposted() {
    QVERIFY(f_->stopStartupRun());
    QCOMPARE(RepostedCount(page()), std::size_t{1});
    QVERIFY(f_->advanceClockUntil(
        [&] {
            return ColumnOf(page(), OfferTableModel::Status) == QStringList(5, QStringLiteral("未重发")) &&
                   RepostedCount(page()) == 0;
        },
        At(23, 59, 59)));
    QCOMPARE(page().findChild<QLineEdit*>(QStringLiteral("repostedCountEdit"))->text(), QStringLiteral("0"));
    // The marks in memory (and so the window) are cleared a moment before the stored ones.
    QTRY_COMPARE(StoreColumn(f_->db().store(), "SELECT SUM(GSENDED) AS s FROM tbl_goods", "s"),
                 QStringList{QStringLiteral("0")});
    // The next day's run starts at once.
    QTRY_VERIFY(!button(page(), "runButton")->isEnabled());
}

// The start-up's run caught its passed offer up without asking; "执行" asks what to do with the
// offers whose time has passed since.
void RunTest::runAsksWhatToDoWithPassedTimes() {
    QVERIFY(f_->advanceClockUntil([&] { return rowsReposted(List({"1001"})); }, At(10, 0, 4)));
    QVERIFY(ShownTexts().isEmpty());
    button(page(), "stopButton")->click();
    QTRY_VERIFY(button(page(), "runButton")->isEnabled());
    f_->clock().advanceTo(At(10, 5, 0)); // 1002 and 1003 have passed

    // 取消: nothing starts.
    MessageBoxService::setNextAnswer(MessageBoxService::Answer::Cancel);
    button(page(), "runButton")->click();
    QCOMPARE(ShownTexts().size(), 1);
    QVERIFY(ShownTexts().first().startsWith(QStringLiteral("今天已有 2 条计划时间已过：")));
    QTest::qWait(50);
    QVERIFY(button(page(), "runButton")->isEnabled());

    // 今天跳过: the run sends neither of them today, records each as skipped, and the status line
    // counts them apart.
    ClearShownBoxes();
    MessageBoxService::setNextAnswer(MessageBoxService::Answer::Other);
    button(page(), "runButton")->click();
    QTRY_VERIFY(!button(page(), "runButton")->isEnabled());
    QVERIFY(f_->advanceClockUntil(
        [&] {
            return button(page(), "runButton")->isEnabled() && f_->window().core().liveRunParticipants() == 0;
        },
        At(10, 6, 0)));
    QCOMPARE(repostedIds(), List({"1001"}));
    QStringList skipped;
    for (const HistoryEntry& entry : f_->window().core().history("2024-03-15")) {
        if (entry.detail == kSkippedTodayDetail) {
            skipped.append(QString::fromStdString(entry.gid));
        }
    }
    QCOMPARE(skipped, List({"1002", "1003"}));
    const DayStatus status = f_->window().core().dayStatus();
    QCOMPARE(status.total.skippedToday, std::size_t{2});
    QVERIFY(status.dayDone());

    // Nothing has passed since that was not skipped: "执行" asks nothing.
    ClearShownBoxes();
    button(page(), "runButton")->click();
    QTRY_VERIFY(!button(page(), "runButton")->isEnabled());
    QVERIFY(ShownTexts().isEmpty());
}

} // namespace
} // namespace vemto

QTEST_MAIN(vemto::RunTest)
#include "RunTest.moc"
