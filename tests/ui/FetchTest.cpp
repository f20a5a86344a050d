// The fetch page: downloads on a background thread, the offer list they fill, clearing, and
// message boxes that a download waits for.
#include "WindowFixture.h"
#include "model/RepostUrl.h"
#include "ui/CDlgTimeSetting.h"
#include "ui/CTabSheet.h"
#include "ui/MessageBoxService.h"
#include "ui/OfferTableModel.h"
#include "web/DownloadEvents.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace vemto {
namespace {

using namespace test;

// The order of the accounts matters: init() stores them in the same order, so accountAt(1) is
// seller02 and a download of all accounts counts seller01 as 1/2 and seller02 as 2/2.
std::vector<FakeAccount> Marketplace() {
    FakeAccount seller01{"seller01", "pass01", {}, {}};
    // Two flags come back in the first download test: the true of 1001 is the one passed to
    // BuildRepostUrl for row 0, and the last true of 1003 is why its row alone has the status 已重发
    // and the reposted count is 1.
    seller01.offers = {{"1001", "不锈钢保温杯", "杯子", true},
                       {"1002", "紫砂茶壶", "茶壶"},
                       {"1003", "玻璃杯", "杯子", false, true}};
    // Its list shows one offer twice (it shifted between pages, pushing another off): every
    // download of it falls short.
    FakeAccount seller02{"seller02", "pass02", {{"2001", "竹筷", "餐具"}, {"2001", "竹筷", "餐具"}}, 2};
    return {seller01, seller02};
}

// Searches all descendants of page by object name. findChild gives null for a name it does not
// find and the callers use the result at once, so name must match a QPushButton of that page.
QPushButton* Button(QWidget& page, const char* name) {
    return page.findChild<QPushButton*>(QString::fromLatin1(name));
}

// The page is idle once a download may start again.
bool Idle(QWidget& page) {
    // The tests also read this straight after a click, with no event loop in between, so it relies
    // on the page disabling the button within the click itself.
    return Button(page, "fetchButton")->isEnabled();
}

// After a download of all accounts the text holds one line per account, joined by a newline.
QString DownloadStatus(QWidget& page) {
    return Child<QLabel>(page, "downloadStatusLabel").text();
}

// The first entry of the account chooser reads every account.
void ChooseAllAccounts(QWidget& page) {
    // Guards the index used below. A failed QCOMPARE by default returns from this helper only, so
    // the calling test would still run on to its own checks.
    QCOMPARE(UserCombo(page).itemText(0), QStringLiteral("全部用户"));
    UserCombo(page).setCurrentIndex(0);
}

// seller02 lists two pages: the first comes at once, the second far later than a test waits.
void ListSeller02OnTwoPagesTheSecondSlow(FakeMarketplace& marketplace) {
    std::vector<FakeOffer> offers;
    // The ids run from 3000 to 3500, one offer more than the 500 that the first page brings, so
    // the second page holds a single offer. None of them equals the stored 2001 or 2002, so a page
    // saved by mistake would show in the comparison with the rows read before.
    for (int i = 0; i < 501; ++i) {
        offers.push_back({std::to_string(3000 + i), "竹碗 " + std::to_string(i), "餐具"});
    }
    marketplace.replaceOffers({"seller02", "pass02", offers, {}});
    // The fault matches the request for the second page alone. Its 30 s are three times the 10 s
    // the tests wait for the page to become idle, so a cancel that merely waited for the answer
    // would fail them.
    marketplace.setFault(R"({"path":"/offer/manage.htm","query_contains":"begin_page=2","delay_ms":30000})");
}

// Account and id are joined into one column because StoreColumn reads a single named column,
// giving rows such as "seller01 1001". The ORDER BY fixes the row order, so the result can be
// compared with a literal list.
const char* const kStoredRows = "SELECT UNAME || ' ' || GID AS r FROM tbl_goods ORDER BY UNAME, GID";

// QTest calls init() before each of the test slots, so the offers, faults and stored rows that one
// test changes in its fixture do not reach the next.
class FetchTest : public test::WindowTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void downloadFillsTheOfferListAndShowsIt();
    void downloadThatFallsShortKeepsTheStoredOffers();
    void anEmptyListTakesTheOffersAwayOnlyWhenConfirmed();
    void buttonsAskForAnAccountFirst();
    void clearingRemovesTheOffersOfTheChosenAccount();
    void aBoxOfTheDownloadHoldsUpOnlyTheDownload();
    void exitClosesABoxThatTheDownloadWaitsFor();
    void cancelStopsASlowDownloadAndKeepsTheStoredOffers();
    void allAccountsAreReadOneAfterAnotherIntoOneSummary();
    void cancelInTheSeriesKeepsTheAccountBeingReadAndThoseDone();

private:
    // Replaced by init(). The assignment builds the new fixture before it destroys the old one, so
    // two exist for a moment between tests; the last one lives until the test object is destroyed.
    std::unique_ptr<WindowFixture> f_;
};

void FetchTest::init() {
    // The rows and accounts go into the store before startWindow(), since the window loads its
    // accounts as it starts. seller02 begins with 2001 and 2002, both with a planned time, and
    // seller01 with no offers; the counts of new and withdrawn offers in the tests follow from
    // this.
    f_ = std::make_unique<WindowFixture>(Marketplace());
    f_->db().addOffer("2001", "竹筷", "餐具", "seller02", "09:00:00");
    f_->db().addOffer("2002", "木勺", "餐具", "seller02", "09:30:00");
    f_->storeAccount("seller01", "pass01");
    f_->storeAccount("seller02", "pass02");
    QVERIFY(f_->startWindow());
    QVERIFY(f_->stopStartupRun());
    // Puts the fetch page in front, so that a later check for index 0 shows that a download did
    // not switch the tab.
    f_->tabSheet().setCurrentIndex(0);
}

void FetchTest::downloadFillsTheOfferListAndShowsIt() {
    QWidget& page = f_->fetchPage();
    // The delay keeps the download going for a while. The states of the controls are checked right
    // after the click, so they must have been set in the click and not by a later event.
    f_->marketplace().setFault(R"({"path":"/offer/manage.htm","delay_ms":300})");
    UserCombo(page).setCurrentIndex(UserCombo(page).findText(QStringLiteral("seller01")));
    Button(page, "fetchButton")->click();
    // While it runs nothing can start a second download; the rest of the window stays usable.
    QVERIFY(f_->tabSheet().isEnabled());
    QVERIFY(!Button(page, "updateButton")->isEnabled());
    QVERIFY(!Button(page, "clearButton")->isEnabled());
    QVERIFY(!UserCombo(page).isEnabled());
    QVERIFY(Button(page, "cancelButton")->isEnabled());

    QTRY_VERIFY_WITH_TIMEOUT(Idle(page), 10000);
    // The end is told on the page itself.
    QCOMPARE(f_->tabSheet().currentIndex(), 0);
    // seller01 had nothing stored, so its three offers are all new and none is withdrawn.
    QCOMPARE(DownloadStatus(page), QStringLiteral("获取完成：共 3 条（新增 3，下架 0）"));
    QVERIFY(!Button(page, "cancelButton")->isEnabled());
    CDlgTimeSetting& offerList = f_->offerList();
    QCOMPARE(ColumnOf(offerList, OfferTableModel::OfferId),
             (QStringList{QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003")}));
    QCOMPARE(ColumnOf(offerList, OfferTableModel::PlannedTime), QStringList(3, QString())); // not planned
    QCOMPARE(ColumnOf(offerList, OfferTableModel::Status),
             (QStringList{QStringLiteral("未重发"), QStringLiteral("未重发"), QStringLiteral("已重发")}));
    QCOMPARE(OfferRows(offerList).index(0, OfferTableModel::RepostUrl).data().toString(),
             QString::fromStdString(BuildRepostUrl("1001", true)));
    QCOMPARE(ShownCount(offerList), std::size_t{3});
    QCOMPARE(RepostedCount(offerList), std::size_t{1});
    QCOMPARE(UserCombo(offerList).currentText(), QStringLiteral("seller01"));
    // Three offers give two entries: 1001 and 1003 share a category, which is listed once.
    QCOMPARE(ItemsOf(CategoryCombo(offerList)),
             (QStringList{QStringLiteral("杯子"), QStringLiteral("茶壶")}));
    const QProgressBar& progress = Child<QProgressBar>(page, "progressBar");
    QCOMPARE(progress.value(), progress.maximum());
    QVERIFY(Button(page, "fetchButton")->isEnabled());
    // Reads the database itself, since the table model could show offers that were never saved.
    QCOMPARE(StoreColumn(f_->db().store(), "SELECT GID FROM tbl_goods WHERE UNAME = 'seller01' ORDER BY GID",
                         "GID"),
             (QStringList{QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003")}));
    QVERIFY(ShownTexts().isEmpty());

    // "更新商品信息" downloads again at once; one offer went from the marketplace meanwhile.
    f_->marketplace().clearFaults();
    // 1003 is missing from the new list while 1001 and 1002 are already stored, hence 2 in total,
    // 0 new and 1 withdrawn.
    f_->marketplace().replaceOffers(
        {"seller01", "pass01", {{"1001", "不锈钢保温杯", "杯子"}, {"1002", "紫砂茶壶", "茶壶"}}, {}});
    Button(page, "updateButton")->click();
    QVERIFY(!Idle(page));
    QTRY_VERIFY_WITH_TIMEOUT(Idle(page), 10000);
    QCOMPARE(DownloadStatus(page), QStringLiteral("获取完成：共 2 条（新增 0，下架 1）"));
    QCOMPARE(OfferRows(offerList).rowCount(), 2);
}

void FetchTest::downloadThatFallsShortKeepsTheStoredOffers() {
    CVemtoDlg& window = f_->window();
    QWidget& page = f_->fetchPage();
    // The planned time is part of the compared text, so a download that rewrote the rows and lost
    // their times would fail even with the ids intact.
    const QStringList before = StoreColumn(
        f_->db().store(), "SELECT GID || ' ' || GSENDTIME AS r FROM tbl_goods WHERE UNAME = 'seller02'", "r");
    UserCombo(page).setCurrentIndex(UserCombo(page).findText(QStringLiteral("seller02")));
    Button(page, "fetchButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(Idle(page), 10000);
    QCOMPARE(f_->tabSheet().currentIndex(), 0);
    QCOMPARE(DownloadStatus(page), QStringLiteral("获取未完成，本地信息保持不变"));
    // The offer list shows no rows here although both offers are kept, so the row count cannot
    // tell whether they survived; the store and the account in memory are checked for that.
    QCOMPARE(OfferRows(f_->offerList()).rowCount(), 0);
    QCOMPARE(StoreColumn(f_->db().store(),
                         "SELECT GID || ' ' || GSENDTIME AS r FROM tbl_goods WHERE UNAME = 'seller02'", "r"),
             before);
    QCOMPARE(window.core().accountAt(1).offers.size(), std::size_t{2});
    QVERIFY(Button(page, "fetchButton")->isEnabled());
    // Looks at the last box only, so the test does not depend on whether others came before it.
    QCOMPARE(ShownTexts().last(), QString::fromUtf8(kDownloadIncompleteMessage));
}

void FetchTest::anEmptyListTakesTheOffersAwayOnlyWhenConfirmed() {
    QWidget& page = f_->fetchPage();
    f_->marketplace().replaceOffers({"seller02", "pass02", {}, {}}); // the seller withdrew every offer
    const QString question = QString::fromStdString(EmptyListingQuestion("seller02", 2));
    UserCombo(page).setCurrentIndex(UserCombo(page).findText(QStringLiteral("seller02")));

    // The answer serves one box, so each of the two downloads sets its own before its click. The
    // box's text is recorded although nobody sees it, and the list is not cleared in between,
    // which is why the second check expects the question twice.
    MessageBoxService::setNextAnswer(MessageBoxService::Answer::Cancel);
    Button(page, "fetchButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(Idle(page), 10000);
    QCOMPARE(ShownTexts(), QStringList{question});
    QCOMPARE(f_->window().core().accountAt(1).offers.size(), std::size_t{2});
    QCOMPARE(f_->db().store().query("SELECT * FROM tbl_goods WHERE UNAME = 'seller02'").size(),
             std::size_t{2});

    MessageBoxService::setNextAnswer(MessageBoxService::Answer::Ok);
    Button(page, "fetchButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(f_->window().core().accountAt(1).offers.empty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(Idle(page), 10000);
    QCOMPARE(ShownTexts(), (QStringList{question, question}));
    QVERIFY(f_->db().store().query("SELECT * FROM tbl_goods WHERE UNAME = 'seller02'").empty());
}

void FetchTest::buttonsAskForAnAccountFirst() {
    QWidget& page = f_->fetchPage();
    // The first loaded account is chosen at start-up, and its offers listed.
    QCOMPARE(UserCombo(page).currentText(), QStringLiteral("seller01"));
    QCOMPARE(UserCombo(f_->offerList()).currentText(), QStringLiteral("seller01"));
    // Index -1 leaves no account chosen. Both buttons must then stop at their box: the two stored
    // offers of seller02 are still there at the end, and no download has disabled the tabs.
    UserCombo(page).setCurrentIndex(-1);
    Button(page, "fetchButton")->click();
    Button(page, "clearButton")->click();
    QCOMPARE(ShownTexts(), (QStringList{QStringLiteral("请选择当前要更新的用户名"),
                                        QStringLiteral("请选择要删除的用户名")}));
    QVERIFY(f_->tabSheet().isEnabled());
    QCOMPARE(f_->db().store().query("SELECT * FROM tbl_goods").size(), std::size_t{2});
}

void FetchTest::clearingRemovesTheOffersOfTheChosenAccount() {
    CVemtoDlg& window = f_->window();
    CDlgTimeSetting& offerList = f_->offerList();
    // Lists seller02 first, so that the offers being cleared are the ones on show and the list has
    // to follow.
    UserCombo(offerList).setCurrentIndex(UserCombo(offerList).findText(QStringLiteral("seller02")));
    QCOMPARE(OfferRows(offerList).rowCount(), 2);
    QWidget& page = f_->fetchPage();
    UserCombo(page).setCurrentIndex(UserCombo(page).findText(QStringLiteral("seller02")));
    const QString question = QStringLiteral("将删除 seller02 的 2 条信息及其计划时间。\n确定要清空吗？");
    // Enter on the question keeps everything: 取消 is its default.
    MessageBoxService::setDefaultAnswer(std::nullopt);
    // The key press is arranged before the click because the box is answered while click() is
    // still running; asked is already filled when click() returns.
    QString asked;
    PressEnterOnNextBox(asked);
    Button(page, "clearButton")->click();
    QCOMPARE(asked, question);
    QCOMPARE(window.core().accountAt(1).offers.size(), std::size_t{2});
    QCOMPARE(OfferRows(offerList).rowCount(), 2);

    // Ok now answers both the question and the notice that follows it. The recorded boxes are
    // cleared first, so that front() is this question and not the one answered with Enter.
    MessageBoxService::setDefaultAnswer(MessageBoxService::Answer::Ok);
    ClearShownBoxes();
    Button(page, "clearButton")->click();
    QCOMPARE(ShownTexts(),
             (QStringList{question, QStringLiteral("已删除 seller02 的 2 条信息及其计划时间")}));
    QVERIFY(MessageBoxService::shown().front().cancelByDefault);
    QCOMPARE(OfferRows(offerList).rowCount(), 0);
    QCOMPARE(ShownCount(offerList), std::size_t{2}); // the counts are left as they were
    QCOMPARE(UserCombo(offerList).currentIndex(), -1);
    QVERIFY(ItemsOf(CategoryCombo(offerList)).isEmpty());
    QVERIFY(f_->db().store().query("SELECT * FROM tbl_goods WHERE UNAME = 'seller02'").empty());
    QVERIFY(window.core().accountAt(1).offers.empty());
}

void FetchTest::aBoxOfTheDownloadHoldsUpOnlyTheDownload() {
    QWidget& page = f_->fetchPage();
    MessageBoxService::setDefaultAnswer(std::nullopt); // boxes are really shown
    f_->marketplace().setFault(R"({"path":"/offer/manage.htm","status":500})");
    UserCombo(page).setCurrentIndex(UserCombo(page).findText(QStringLiteral("seller01")));
    Button(page, "fetchButton")->click();

    // The condition assigns box on each try, so it holds the open box once the wait succeeds.
    QMessageBox* box = nullptr;
    QTRY_VERIFY((box = OpenMessageBox()) != nullptr);
    // The window goes on working while the download waits for the box.
    QVERIFY(!box->isModal());
    QVERIFY(!Idle(page));
    // Lists the other account while the download of seller01 is held up. Its two stored rows
    // appear only if the GUI thread is free.
    UserCombo(f_->offerList())
        .setCurrentIndex(UserCombo(f_->offerList()).findText(QStringLiteral("seller02")));
    QCOMPARE(OfferRows(f_->offerList()).rowCount(), 2);

    // Every box the download asks for waits for its answer; then the page is idle again.
    while (!Idle(page)) {
        // The box is looked up afresh on each pass, since one already answered may be gone and
        // another may have opened. qWait runs the event loop, which lets the download's next box
        // or its end reach the page.
        if ((box = OpenMessageBox()) != nullptr) {
            box->button(QMessageBox::Ok)->click();
        }
        QTest::qWait(10);
    }
    QCOMPARE(ShownTexts().last(),
             QStringLiteral("读取用户已发布信息数量失败，请与Vemto技术支持联系，网址 www.vemto.cn"));
    QVERIFY(Button(page, "fetchButton")->isEnabled());
}

void FetchTest::exitClosesABoxThatTheDownloadWaitsFor() {
    CVemtoDlg& window = f_->window();
    QWidget& page = f_->fetchPage();
    MessageBoxService::setDefaultAnswer(std::nullopt);
    f_->marketplace().setFault(R"({"path":"/offer/manage.htm","status":500})");
    UserCombo(page).setCurrentIndex(UserCombo(page).findText(QStringLiteral("seller01")));
    Button(page, "fetchButton")->click();
    QTRY_VERIFY(OpenMessageBox() != nullptr);

    // The spy must be connected before close(): the signal comes during that call, and the count
    // is checked without waiting.
    QSignalSpy ended(&window, &CVemtoDlg::ended);
    // Set only now that the download's box is open, so that this one answer goes to the exit
    // question. With no default answer, the question would otherwise really be shown and close()
    // would wait for it.
    MessageBoxService::setNextAnswer(MessageBoxService::Answer::Ok); // the exit question
    QVERIFY(window.close());
    QCOMPARE(ended.size(), 1);
    // The download has ended by the time close() returns, though its box was never answered. The
    // box itself may close a little later, so that check waits.
    QVERIFY(!window.core().downloadRunning());
    QTRY_VERIFY(OpenMessageBox() == nullptr);
}

void FetchTest::cancelStopsASlowDownloadAndKeepsTheStoredOffers() {
    QWidget& page = f_->fetchPage();
    const char* kStored =
        "SELECT GID || ' ' || GSENDTIME AS r FROM tbl_goods WHERE UNAME = 'seller02' ORDER BY GID";
    const QStringList before = StoreColumn(f_->db().store(), kStored, "r");
    ListSeller02OnTwoPagesTheSecondSlow(f_->marketplace());
    UserCombo(page).setCurrentIndex(UserCombo(page).findText(QStringLiteral("seller02")));
    Button(page, "fetchButton")->click();
    // Waits until the first page is in, so that the cancel falls into the slow request for the
    // second. The 500 offers read by then must be dropped and not saved as a partial list.
    QTRY_COMPARE_WITH_TIMEOUT(DownloadStatus(page), QStringLiteral("第 1 / 2 页 · 已读取 500 / 501 条"),
                              10000);
    QVERIFY(!Idle(page));

    Button(page, "cancelButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(Idle(page), 10000); // cut short, not waited out
    QCOMPARE(DownloadStatus(page), QStringLiteral("已取消获取，本地信息保持不变"));
    QVERIFY(!f_->window().core().downloadRunning());
    QCOMPARE(StoreColumn(f_->db().store(), kStored, "r"), before);
    QCOMPARE(f_->window().core().accountAt(1).offers.size(), std::size_t{2});
    QVERIFY(ShownTexts().isEmpty());
}

void FetchTest::allAccountsAreReadOneAfterAnotherIntoOneSummary() {
    QWidget& page = f_->fetchPage();
    // Gives seller02 a complete list in place of the one that falls short. Against the stored 2001
    // and 2002, 2003 is new and 2002 is withdrawn, which makes 1 and 1 in the summary.
    f_->marketplace().replaceOffers(
        {"seller02", "pass02", {{"2001", "竹筷", "餐具"}, {"2003", "竹碗", "餐具"}}, {}});
    // Slow pages: the progress line can be seen naming the account read.
    f_->marketplace().setFault(R"({"path":"/offer/manage.htm","delay_ms":300})");
    ChooseAllAccounts(page);
    Button(page, "fetchButton")->click();
    QVERIFY(!Button(page, "clearButton")->isEnabled());
    // Compares just the start of the line, because the page and offer counts after it change as
    // the download goes on. Waiting for 1/2 and then 2/2 also shows the order of the accounts.
    QTRY_VERIFY_WITH_TIMEOUT(DownloadStatus(page).startsWith(QStringLiteral("seller01（1/2）· ")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(DownloadStatus(page).startsWith(QStringLiteral("seller02（2/2）· ")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(Idle(page), 10000);
    QCOMPARE(DownloadStatus(page), QStringLiteral("seller01 获取完成：共 3 条（新增 3，下架 0）\n"
                                                  "seller02 获取完成：共 2 条（新增 1，下架 1）"));
    QCOMPARE(StoreColumn(f_->db().store(), kStoredRows, "r"),
             List({"seller01 1001", "seller01 1002", "seller01 1003", "seller02 2001", "seller02 2003"}));
    QVERIFY(ShownTexts().isEmpty());

    // An account that falls short says so; the next one is read all the same.
    f_->marketplace().clearFaults();
    // 1001 listed twice is one distinct offer, short of the 2 given at the end, so seller01 keeps
    // its three stored rows. seller02 now lacks 2003, hence 0 new and 1 withdrawn. The chooser
    // still stands on all accounts from the first round.
    f_->marketplace().replaceOffers(
        {"seller01", "pass01", {{"1001", "不锈钢保温杯", "杯子"}, {"1001", "不锈钢保温杯", "杯子"}}, 2});
    f_->marketplace().replaceOffers({"seller02", "pass02", {{"2001", "竹筷", "餐具"}}, {}});
    Button(page, "fetchButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(Idle(page), 10000);
    // In a series the line of the account gives the reason in brackets; the download of a single
    // account leaves it out of the status line and shows a box.
    QCOMPARE(DownloadStatus(page),
             QStringLiteral("seller01 获取未完成（下载的信息少于已发布的数量），本地信息保持不变\n"
                            "seller02 获取完成：共 1 条（新增 0，下架 1）"));
    QCOMPARE(StoreColumn(f_->db().store(), kStoredRows, "r"),
             List({"seller01 1001", "seller01 1002", "seller01 1003", "seller02 2001"}));
}

void FetchTest::cancelInTheSeriesKeepsTheAccountBeingReadAndThoseDone() {
    QWidget& page = f_->fetchPage();
    const QStringList seller02Before = StoreColumn(
        f_->db().store(), "SELECT GID || ' ' || GSENDTIME AS r FROM tbl_goods WHERE UNAME = 'seller02'", "r");
    ListSeller02OnTwoPagesTheSecondSlow(f_->marketplace());
    ChooseAllAccounts(page);
    Button(page, "fetchButton")->click();
    // This text proves that seller01 is done and seller02 is halfway, so the cancel meets one
    // account of each kind: the finished one keeps its three new offers, the other its old rows
    // and planned times.
    QTRY_COMPARE_WITH_TIMEOUT(DownloadStatus(page),
                              QStringLiteral("seller02（2/2）· 第 1 / 2 页 · 已读取 500 / 501 条"), 10000);

    Button(page, "cancelButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(Idle(page), 10000);
    QCOMPARE(DownloadStatus(page), QStringLiteral("seller01 获取完成：共 3 条（新增 3，下架 0）\n"
                                                  "seller02 已取消获取，本地信息保持不变"));
    QCOMPARE(StoreColumn(f_->db().store(),
                         "SELECT GID || ' ' || GSENDTIME AS r FROM tbl_goods WHERE UNAME = 'seller02'", "r"),
             seller02Before);
    QCOMPARE(StoreColumn(f_->db().store(), "SELECT GID FROM tbl_goods WHERE UNAME = 'seller01'", "GID"),
             List({"1001", "1002", "1003"}));
    QVERIFY(!f_->window().core().downloadRunning());
}

} // namespace
} // namespace vemto

// The window's widgets need a QApplication, which QTEST_MAIN creates. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(vemto::FetchTest)
#include "FetchTest.moc"
