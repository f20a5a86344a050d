// What the window shows of the day: the status line, the tray's tooltip, the page "运行记录" with
// its chart, summary and attempts, and the CSV exports; tray notices kept to one a minute.
#include "WindowFixture.h"
#include "store/HistoryTable.h"
#include "support/TestFiles.h"
#include "ui/CDlgTimeSetting.h"
#include "ui/CTabSheet.h"
#include "ui/CsvExport.h"
#include "ui/HistoryChart.h"
#include "ui/NoticeThrottle.h"
#include "ui/RunHistoryPage.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <numeric>

namespace vemto {
namespace {

using namespace test;

// Runs the window on a manual clock against a fake marketplace and checks that the status line,
// the tray, the history page and the CSV files tell the same story of a day. A window test fills
// the fixture's database first, starts the window, moves the clock until the core holds the
// expected attempts, and then reads the widgets by object name. The widgets follow the core with a
// delay, so the first look at one often retries, while later checks rely on that wait. The notice
// throttle is tested alone, with times passed in by hand.
const std::vector<FakeAccount> kMarketplace{{"seller01", "pass01", {}, {}}};

TimePoint At(int hour, int minute, int second) {
    return LocalTime(2024, 3, 15, hour, minute, second);
}

class RunHistoryTest : public test::WindowTestCase {
    Q_OBJECT
private Q_SLOTS:
    void theDayShowsInTheStatusLineAndOnItsPage();
    void aDoneDayCountsOffersAndSaysWhenTheNextBegins();
    void aPastDayAddsUpWithItsSkippedOffersApart();
    void trayNoticesComeAtMostOnceAMinuteSummedUp();
    void theDefaultWindowShowsTwelveAttempts();
};

// Four planned offers end in three states, and the numbers below all come from them: 1001 is
// caught up, 1002 is reposted on time, 1003 fails with HTTP 500 and 1004 is not yet due when the
// clock stops. That makes 2 reposted of 4.
void RunHistoryTest::theDayShowsInTheStatusLineAndOnItsPage() {
    WindowFixture f(kMarketplace);
    f.db().addOffer("1001", "不锈钢保温杯", "杯子", "seller01", "09:00:00"); // passed: caught up at 10:00
    f.db().addOffer("1002", "紫砂茶壶", "茶壶", "seller01", "10:00:05");
    // The comma in this title forces the CSV export to quote the field.
    f.db().addOffer("1003", "玻璃杯, 特价", "杯子", "seller01", "11:00:00");
    f.db().addOffer("1004", "竹筷", "餐具", "seller01", "12:00:00");
    f.storeAccount("seller01", "pass01");
    // The fault applies only to requests whose query contains 1003, so the other offers still get
    // through.
    f.marketplace().setFault(R"({"path":"/offer/deal_my_offer.htm","query_contains":"1003","status":500})");
    QVERIFY(f.startWindow());
    CVemtoDlg& window = f.window();

    // Three attempts are one each for 1001, 1002 and 1003. The limit of 11:01:00 keeps the clock
    // short of 1004 at 12:00:00.
    QVERIFY(f.advanceClockUntil([&] { return window.core().history(window.core().today()).size() == 3; },
                                At(11, 1, 0)));
    // The line is read again within a second of the attempts.
    const auto& statusLine = Child<QLabel>(window, "dayStatusLabel");
    QTRY_VERIFY2(statusLine.text().contains(QStringLiteral("今日已重发 2 / 4")) &&
                     statusLine.text().contains(QStringLiteral("最近失败")),
                 qPrintable(statusLine.text()));
    const QString line = statusLine.text();
    QVERIFY2(line.startsWith(QStringLiteral("运行中")), qPrintable(line));
    // The tray's menu offers 停止 while the run goes, 执行 once it is over.
    const auto& trayMenu = Child<QMenu>(window, "trayMenu");
    QVERIFY(!Child<QAction>(trayMenu, "runAction").isEnabled());
    QVERIFY(Child<QAction>(trayMenu, "stopAction").isEnabled());
    QVERIFY(Child<QAction>(trayMenu, "quitAction").isEnabled());
    // The next offer is 1004, the only one not tried yet. The failed 1003 is not named as next but
    // counted as waiting for another try.
    QVERIFY2(line.contains(QStringLiteral("下次：12:00:00 竹筷  |  等待重试 1 条")), qPrintable(line));
    // The time shown is that of the recorded failure, five seconds after the planned 11:00:00.
    QVERIFY2(line.contains(QStringLiteral("最近失败：11:00:05 「玻璃杯, 特价」 平台返回错误（HTTP 500）")),
             qPrintable(line));
    QVERIFY(
        Child<QSystemTrayIcon>(window, "trayIcon").toolTip().contains(QStringLiteral("今日已重发 2 / 4")));

    f.tabSheet().showPage(3);
    auto& page = Child<RunHistoryPage>(window, "runHistoryPage");
    const QAbstractItemModel& attempts = *Child<QTableView>(page, "historyTable").model();
    // Nothing waits here, so the page must have its rows by the time showPage returns.
    QCOMPARE(attempts.rowCount(), 3);
    // Rows run from the oldest attempt to the newest: row 0 is the caught-up 1001 and row 2 the
    // failure of 1003.
    QCOMPARE(attempts.index(0, HistoryTableModel::Detail).data().toString(),
             QStringLiteral("补发（定制时间已过）"));
    QCOMPARE(attempts.index(2, HistoryTableModel::Result).data().toString(), QStringLiteral("失败"));
    const HourlyCounts& hours = Child<HistoryChart>(page, "historyChart").counts();
    // One offer is planned in each of the hours 9, 10, 11 and 12.
    QCOMPARE(hours.planned[9] + hours.planned[10] + hours.planned[11] + hours.planned[12], 4);
    // Reposts count in the hour they happened, not the hour planned: 1001 was planned for 9 but
    // went out after 10:00, so it joins 1002 in hour 10.
    QCOMPARE(hours.reposted[10], 2);
    QCOMPARE(hours.failed[11], 1);
    const auto& summary = Child<QTableWidget>(page, "accountSummary");
    QCOMPARE(summary.rowCount(), 1);
    // The cells are joined into one text. Waiting is 2 because the failed 1003 is still to be
    // retried and stands beside the untried 1004, so 2 reposted and 2 waiting make the 4 planned.
    QCOMPARE(summary.item(0, 1)->text() + summary.item(0, 2)->text() + summary.item(0, 3)->text() +
                 summary.item(0, 4)->text(),
             QStringLiteral("4212")); // planned, reposted, failed, waiting

    // The filter narrows the model already held in attempts, and the export below writes only the
    // row that is left.
    page.findChild<QComboBox*>(QStringLiteral("historyResultFilter"))->setCurrentIndex(2); // 失败
    QCOMPARE(attempts.rowCount(), 1);
    TempDir dir;
    const QString file = QString::fromStdString((dir / "history.csv").string());
    // Replaces the file dialog for both exports, which therefore write to the same path, one after
    // the other.
    SetSaveFileChooser([&](QWidget*, const QString&) { return file; });
    ClearShownBoxes();
    QVERIFY(page.exportCsv());
    // Compared byte for byte: the UTF-8 byte order mark, CRLF line ends and the quoted title all
    // matter. The delay of 5 is 11:00:05 less 11:00:00.
    QCOMPARE(ReadBytes(file.toStdString()),
             std::string("\xEF\xBB\xBF时间,用户名,信息ID,标题,定制时间,结果,延迟(秒),说明\r\n"
                         "2024-03-15 11:00:05,seller01,1003,\"玻璃杯, 特价\",11:00:00,失败,5,"
                         "平台返回错误（HTTP 500）\r\n"));
    QCOMPARE(ShownTexts(),
             QStringList{QStringLiteral("已导出 1 行，保存在：\n") + QDir::toNativeSeparators(file)});
    ClearShownBoxes();
    QVERIFY(f.offerList().exportCsv());
    // The second export has replaced the first, so the file now begins with the offer list's own
    // header.
    QVERIFY(ReadBytes(file.toStdString())
                .starts_with("\xEF\xBB\xBF序号,信息ID,产品名,计划发布时间,发布状态,产品种类,用户\r\n"));
    QCOMPARE(ShownTexts(),
             QStringList{QStringLiteral("已导出 4 行，保存在：\n") + QDir::toNativeSeparators(file)});
    // The chooser refers to the local variable file, so it must be dropped before this function
    // returns.
    SetSaveFileChooser({});

    // Stopped, nothing goes at a time: no "下次", the offers not tried apart from the later tries.
    Child<QPushButton>(f.offerList(), "stopButton").click();
    QTRY_VERIFY2(statusLine.text().startsWith(QStringLiteral("已停止")), qPrintable(statusLine.text()));
    // 2 reposted, 1 untried (1004) and 1 waiting for a retry (1003) make up the 4.
    QVERIFY2(statusLine.text().contains(
                 QStringLiteral("今日已重发 2 / 4  |  待重发 1 条  |  等待重试 1 条  |  最近失败")),
             qPrintable(statusLine.text()));
    QVERIFY(!statusLine.text().contains(QStringLiteral("下次")));
}

// One set of counts in the status line, the tray and the page: offers planned and reposted by
// Vemto, the marketplace's own marks apart, unplanned offers no part of it.
void RunHistoryTest::aDoneDayCountsOffersAndSaysWhenTheNextBegins() {
    WindowFixture f(kMarketplace);
    // With a last time of the same day the start keeps the stored marks; an earlier day would
    // clear the mark of 1002.
    f.db().store().execute("INSERT INTO tbl_ltime (ltime) VALUES ('2024-03-15 09:30:00')"); // marks of today
    f.db().addOffer("1001", "不锈钢保温杯", "杯子", "seller01", "10:00:05");
    f.db().addOffer("1002", "紫砂茶壶", "茶壶", "seller01", "09:00:00",
                    1);                                         // listed reposted by the marketplace
    f.db().addOffer("1003", "竹筷", "餐具", "seller01", "", 1); // unplanned
    f.storeAccount("seller01", "pass01");
    QVERIFY(f.startWindow());
    CVemtoDlg& window = f.window();
    // The run starts after the start-up on a thread of its own: done once it has reposted and ended.
    QVERIFY(f.advanceClockUntil(
        [&] { return window.core().dayStatus().total.reposted == 1 && !window.core().isRunning(); },
        At(11, 0, 0)));

    const auto& statusLine = Child<QLabel>(window, "dayStatusLabel");
    // 1001 and 1002 are planned, but only 1001 was reposted by the program, hence 1 of 2 with the
    // other counted for the marketplace. Tomorrow begins at 09:00:00, the earlier of the two
    // planned times.
    const QString expected = QStringLiteral(
        "今日已完成 · 明天 09:00:00 自动开始  |  今日已重发 1 / 2  |  平台已重发 1  |  今日没有待重发的信息");
    QTRY_COMPARE(statusLine.text(), expected);
    QVERIFY(Child<QAction>(Child<QMenu>(window, "trayMenu"), "runAction").isEnabled());
    QVERIFY(Child<QSystemTrayIcon>(window, "trayIcon")
                .toolTip()
                .endsWith(QStringLiteral("平台已重发 1\n今日没有待重发的信息")));

    f.tabSheet().showPage(3);
    auto& page = Child<RunHistoryPage>(window, "runHistoryPage");
    const auto& summary = Child<QTableWidget>(page, "accountSummary");
    QTRY_COMPARE(summary.rowCount(), 1);
    QString cells;
    for (int column = 1; column <= 5; ++column) {
        cells += summary.item(0, column)->text();
    }
    // 2 planned are 1 reposted plus 1 marked by the marketplace; nothing failed or waits.
    QCOMPARE(cells, QStringLiteral("21001")); // planned, reposted, failed, waiting, marketplace
    const HourlyCounts& hours = Child<HistoryChart>(page, "historyChart").counts();
    // Summed over the whole day, so a marketplace mark drawn as a repost in any hour would show up
    // as a 2.
    QCOMPARE(std::accumulate(hours.reposted.begin(), hours.reposted.end(), 0), 1);
    QCOMPARE(std::accumulate(hours.planned.begin(), hours.planned.end(), 0), 2);
}

// An earlier day as its history tells it: 已重发 + 等待 + 平台已重发 + 今天跳过 = 已定制, each offer
// once, whatever its attempts.
void RunHistoryTest::aPastDayAddsUpWithItsSkippedOffersApart() {
    WindowFixture f(kMarketplace);
    HistoryTable history(f.db().store());
    // Account and planned time are the same for each entry; only the time, offer, outcome and
    // detail decide how an offer is counted.
    const auto attempt = [&](const char* time, const char* gid, RepostOutcome outcome, const char* detail) {
        history.add(HistoryEntry{std::string("2024-03-14 ") + time, "seller01", gid, "", "08:00:00", outcome,
                                 0, detail});
    };
    attempt("08:00:00", "2001", RepostOutcome::Reposted, "");
    attempt("08:00:06", "2002", RepostOutcome::Failed, "HTTP 500");
    attempt("08:05:06", "2002", RepostOutcome::Reposted, "later try 1");
    attempt("08:00:06", "2003", RepostOutcome::Failed, "HTTP 500");
    attempt("08:05:06", "2003", RepostOutcome::Failed, "HTTP 500");
    attempt("09:00:00", "2004", RepostOutcome::Skipped, kSkippedTodayDetail);
    attempt("09:00:00", "2005", RepostOutcome::Skipped, ""); // the marketplace's own mark
    attempt("09:00:00", "2006", RepostOutcome::Skipped, kElsewhereDetail);
    f.storeAccount("seller01", "pass01");
    QVERIFY(f.startWindow());
    f.tabSheet().showPage(3);
    auto& page = Child<RunHistoryPage>(f.window(), "runHistoryPage");
    Child<QDateEdit>(page, "historyDate").setDate(QDate(2024, 3, 14));
    const auto& summary = Child<QTableWidget>(page, "accountSummary");
    QTRY_COMPARE(summary.rowCount(), 1);
    QStringList titles;
    QStringList cells;
    for (int column = 1; column <= 6; ++column) {
        titles += summary.horizontalHeaderItem(column)->text();
        cells += summary.item(0, column)->text();
    }
    QCOMPARE(titles, List({"已定制", "已重发", "失败", "等待", "平台已重发", "今天跳过"}));
    // Six offers: reposted are 2001, 2002 after its retry, and 2006, done elsewhere. 2003 failed
    // twice but counts once, as failed and as waiting. 2005 is the marketplace's and 2004 the
    // skipped one, so 3 + 1 + 1 + 1 = 6.
    QCOMPARE(cells, List({"6", "3", "1", "1", "1", "1"}));
}

// The first notice passes at once and opens a minute in which b and c are held. At 59 seconds
// nothing is due; at 60 both come out as one text that quotes only the latest.
void RunHistoryTest::trayNoticesComeAtMostOnceAMinuteSummedUp() {
    NoticeThrottle throttle;
    const NoticeThrottle::TimePoint start{};
    using std::chrono::seconds;
    // An empty result becomes "-", so a failed comparison prints a text instead of reading an
    // empty optional.
    QCOMPARE(throttle.add("a", start).value_or("-"), std::string("a"));
    QVERIFY(!throttle.add("b", start + seconds(10)));
    QVERIFY(!throttle.add("c", start + seconds(50)));
    QVERIFY(!throttle.due(start + seconds(59)));
    QCOMPARE(throttle.due(start + seconds(60)).value_or("-"), std::string("共 2 条新通知，最近一条：c"));
    // The call at 60 seconds already handed the held notices over, so nothing is left to report.
    QVERIFY(!throttle.due(start + seconds(200)));
    QCOMPARE(throttle.add("d", start + seconds(200)).value_or("-"), std::string("d"));
}

// The attempts get the room: at the window's default size at least twelve rows fit.
void RunHistoryTest::theDefaultWindowShowsTwelveAttempts() {
    WindowFixture f(kMarketplace);
    f.storeAccount("seller01", "pass01");
    QVERIFY(f.startWindow());
    f.tabSheet().showPage(3);
    const auto& table =
        Child<QTableView>(Child<RunHistoryPage>(f.window(), "runHistoryPage"), "historyTable");
    // Sizes mean something only once the table is shown and laid out.
    QTRY_VERIFY(table.isVisible());
    // Integer division drops a row that is only partly visible: 299 px with rows of 24 px would
    // give 12.
    const int rowsThatFit = table.viewport()->height() / table.verticalHeader()->defaultSectionSize();
    QVERIFY2(rowsThatFit >= 12, qPrintable(QStringLiteral("%1 rows of %2 px in %3 px, window %4 px high")
                                               .arg(rowsThatFit)
                                               .arg(table.verticalHeader()->defaultSectionSize())
                                               .arg(table.viewport()->height())
                                               .arg(f.window().height())));
}

} // namespace
} // namespace vemto

// Generates main(), which creates the application and runs the private slots. The class is
// declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(vemto::RunHistoryTest)
#include "RunHistoryTest.moc"
