// Planning through the dialogs: time windows, even spread, publish rules, only the selected
// rows, per category, and the simple interval.
#include "WindowFixture.h"
#include "schedule/NormalizeRuleText.h"
#include "ui/CDlgAddTime.h"
#include "ui/CDlgMSSet.h"
#include "ui/CDlgSimpleSet.h"
#include "ui/CDlgTimeSet.h"
#include "ui/CDlgTimeSetting.h"
#include "ui/OfferTableModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

namespace vemto {
namespace {

using namespace test;

// Bob is known here, but init() stores only alice. A test that needs bob's offers in the window
// has to store his account itself.
const std::vector<FakeAccount> kMarketplace{{"alice", "pa", {}, {}}, {"bob", "pb", {}, {}}};

// Looks among the direct children only and returns null when nothing fits. The time-window dialog
// has other dialogs below it that also contain an "okButton", so the limit keeps a click on the
// dialog that is meant.
template <typename T> T* Direct(QWidget& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

// Searches the whole tree below the parent, for widgets that need not be its direct children, and
// returns null when nothing fits.
template <typename T> T* Deep(QWidget& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

QListWidget& WindowList(CDlgTimeSet& dialog) {
    return Child<QListWidget>(dialog, "windowList");
}

// The windows of the list as stored ("08:00:00---09:00:00").
QStringList StoredItems(const CDlgTimeSet& dialog) {
    QStringList items;
    for (const std::string& item : dialog.windowItems()) {
        items.append(QString::fromStdString(item));
    }
    return items;
}

// The rules dialog lives as long as the time-window dialog, shown or not.
CDlgMSSet& RulesDialog(CDlgTimeSet& dialog) {
    // The result is dereferenced unchecked, which relies on the rules dialog being created
    // together with its parent.
    return *dialog.findChild<CDlgMSSet*>();
}

// init() prepares the database but opens no window, so that a test can add settings or accounts
// first. Then start() opens the window and ends the start-up run, openTimeSet() and addWindow()
// work the dialogs, and "okButton" of the time-window dialog carries out the plan. Results are
// compared in up to three places: the table on the page, the store through storedTimes(), and the
// memory of core().
class PlanningTest : public test::WindowTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void evenSpreadOverANewWindow();
    void addingAWindow_data();
    void addingAWindow();
    void deletingAWindowIsStoredAtOnce();
    void rulesPlanning();
    void rulesAreCheckedBeforeTheyAreStored_data();
    void rulesAreCheckedBeforeTheyAreStored();
    void onlyTheSelectedRows();
    void eachCategoryOnItsOwn();
    void simpleIntervalAcrossMidnight();

private:
    void start(const std::string& windowText = {});
    CDlgTimeSetting& page() { return f_->offerList(); }
    CDlgTimeSet* openTimeSet();
    void addWindow(CDlgTimeSet& dialog, QTime start, QTime end);
    QStringList storedTimes(const char* user = "alice");
    std::unique_ptr<WindowFixture> f_;
};

// 1002 begins with a time and a reposted mark. This lets the tests see whether a plan replaces an
// old time, whether an offer outside the plan keeps it, and that the mark survives either way.
void PlanningTest::init() {
    f_ = std::make_unique<WindowFixture>(kMarketplace);
    TestDatabase& db = f_->db();
    db.addOffer("1001", "不锈钢保温杯", "杯子", "alice");
    db.addOffer("1002", "紫砂茶壶", "茶壶", "alice", "07:00:00", 1);
    db.addOffer("1003", "玻璃杯", "杯子", "alice");
    db.addOffer("1004", "茶盘", "茶壶", "alice");
    db.addOffer("2001", "竹筷", "餐具", "bob");
    f_->storeAccount("alice", "pa");
}

void PlanningTest::cleanup() {
    f_.reset();
}

// The window text has to be in the store before startWindow(), as it is loaded from there at the
// start. Each window is written as start---end and closed by "|", the last one included. An empty
// text inserts no row, so the dialog begins with an empty list.
void PlanningTest::start(const std::string& windowText) {
    if (!windowText.empty()) {
        f_->db().store().execute("INSERT INTO tbl_config (timespan) VALUES (?)", {windowText});
    }
    QVERIFY(f_->startWindow());
    // The start-up run must end first, because the context menu that a later test opens is refused
    // during a run.
    QVERIFY(f_->stopStartupRun());
    // Alice has four offers. Bob's 2001 is in the store too, but his account is not, so it is not
    // listed.
    QCOMPARE(OfferRows(page()).rowCount(), 4);
}

// The click returns while the dialog is open, so the test can go on working with it. The result is
// null if no dialog was opened; checking that is left to the caller.
CDlgTimeSet* PlanningTest::openTimeSet() {
    Direct<QPushButton>(page(), "planButton")->click();
    return f_->window().findChild<CDlgTimeSet*>();
}

// Returns nothing, since QVERIFY and QCOMPARE leave the function with a plain return when they
// fail. The new window may be refused, in which case the small dialog is still open afterwards;
// callers check which of the two happened.
void PlanningTest::addWindow(CDlgTimeSet& dialog, QTime start, QTime end) {
    Deep<QPushButton>(dialog, "addWindowButton")->click();
    CDlgAddTime* add = dialog.findChild<CDlgAddTime*>();
    QVERIFY(add != nullptr);
    auto& startEdit = Child<QTimeEdit>(*add, "startTimeEdit");
    auto& endEdit = Child<QTimeEdit>(*add, "endTimeEdit");
    // The dialog offers 08:00:00 to 18:00:00 each time it opens, whatever windows are in the list
    // already.
    QCOMPARE(startEdit.text(), QStringLiteral("08:00:00"));
    QCOMPARE(endEdit.text(), QStringLiteral("18:00:00"));
    startEdit.setTime(start);
    endEdit.setTime(end);
    Direct<QPushButton>(*add, "okButton")->click();
}

QStringList PlanningTest::storedTimes(const char* user) {
    // A missing time is read as "-", which keeps it apart from an empty text in the store. The
    // order by GID is also the order of the list, so the result can be compared with a column of
    // the page.
    return StoreColumn(f_->db().store(),
                       "SELECT IFNULL(GSENDTIME, '-') AS t FROM tbl_goods WHERE UNAME = '" +
                           std::string(user) + "' ORDER BY GID",
                       "t");
}

void PlanningTest::evenSpreadOverANewWindow() {
    start();
    CDlgTimeSet* dialog = openTimeSet();
    QVERIFY(dialog != nullptr);
    QCOMPARE(WindowList(*dialog).count(), 0);
    QVERIFY(Direct<QRadioButton>(*dialog, "evenRadio")->isChecked());
    addWindow(*dialog, QTime(8, 0), QTime(18, 0));
    // The small dialog goes away once events are handled, so its end has to be waited for.
    QTRY_VERIFY(dialog->findChild<CDlgAddTime*>() == nullptr);
    // Shown readably, stored as it always was.
    QCOMPARE(ItemsOf(WindowList(*dialog)), List({"08:00:00 – 18:00:00"}));
    QCOMPARE(StoredItems(*dialog), List({"08:00:00---18:00:00"}));
    QCOMPARE(StoreColumn(f_->db().store(), "SELECT timespan FROM tbl_config", "timespan"),
             List({"08:00:00---18:00:00|"}));

    Direct<QPushButton>(*dialog, "okButton")->click();
    // The first offer takes the start of the window and the last one its end. Ten hours are 36000
    // seconds, and four offers leave three gaps of 12000 seconds, or 3:20:00 each.
    const QStringList planned = List({"08:00:00", "11:20:00", "14:40:00", "18:00:00"});
    QCOMPARE(ColumnOf(page(), OfferTableModel::PlannedTime), planned);
    QCOMPARE(storedTimes(), planned);
    // Bob's account is not loaded, so his offer in the same table must be left without a time.
    QCOMPARE(storedTimes("bob"), List({"-"}));
    QCOMPARE(f_->window().core().accountAt(0).offers.at(3).sendTime, std::string("18:00:00"));
    // The status column is the planning's business no more than the reposted mark of 1002.
    QCOMPARE(ColumnOf(page(), OfferTableModel::Status).at(1), QStringLiteral("已重发"));
    QTRY_VERIFY(f_->window().findChild<CDlgTimeSet*>() == nullptr);
}

// Each row adds one window to 08:00–09:00 and 10:00–12:00. An empty message means that the window
// is accepted; otherwise the list must be the same as before.
void PlanningTest::addingAWindow_data() {
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("windows");
    const QStringList unchanged = List({"08:00:00---09:00:00", "10:00:00---12:00:00"});
    QTest::newRow("overlap inside") << QTime(10, 30) << QTime(11, 0)
                                    << QStringLiteral("设置的时间段重叠，请重新设置") << unchanged;
    QTest::newRow("overlap around") << QTime(7, 0) << QTime(13, 0)
                                    << QStringLiteral("设置的时间段重叠，请重新设置") << unchanged;
    QTest::newRow("end before start")
        << QTime(14, 0) << QTime(13, 0) << QStringLiteral("设置的时间顺序不对，请重新设置") << unchanged;
    // A window without length is refused with the message for a wrong order, not with the one for
    // an overlap.
    QTest::newRow("start equals end")
        << QTime(14, 0) << QTime(14, 0) << QStringLiteral("设置的时间顺序不对，请重新设置") << unchanged;
    // Sharing an end point is no overlap: 12:00 closes the second window and opens the new one, so
    // the two become 10:00–13:00.
    QTest::newRow("touching joins") << QTime(12, 0) << QTime(13, 0) << QString()
                                    << List({"08:00:00---09:00:00", "10:00:00---13:00:00"});
    // The new window closes the gap exactly, so three windows become one from 08:00 to 12:00.
    QTest::newRow("touching both joins")
        << QTime(9, 0) << QTime(10, 0) << QString() << List({"08:00:00---12:00:00"});
    QTest::newRow("earlier goes first")
        << QTime(6, 0) << QTime(7, 0) << QString()
        << List({"06:00:00---07:00:00", "08:00:00---09:00:00", "10:00:00---12:00:00"});
}

void PlanningTest::addingAWindow() {
    QFETCH(QTime, start);
    QFETCH(QTime, end);
    QFETCH(QString, message);
    QFETCH(QStringList, windows);
    // this-> is needed because the fetched variable start hides the method of that name.
    this->start("08:00:00---09:00:00|10:00:00---12:00:00|");
    CDlgTimeSet* dialog = openTimeSet();
    addWindow(*dialog, start, end);
    QCOMPARE(StoredItems(*dialog), windows);
    // Rebuilds the stored form from the expected list, with "|" after each window. Both the store
    // and the memory must hold this text, also after a refusal, where it equals the text the test
    // began with.
    QString stored;
    for (const QString& window : windows) {
        stored += window + u'|';
    }
    QCOMPARE(StoreColumn(f_->db().store(), "SELECT timespan FROM tbl_config", "timespan"),
             QStringList{stored});
    QCOMPARE(QString::fromStdString(f_->window().core().timeWindowText()), stored);
    if (message.isEmpty()) {
        QVERIFY(ShownTexts().isEmpty());
        QTRY_VERIFY(dialog->findChild<CDlgAddTime*>() == nullptr);
    } else {
        QCOMPARE(ShownTexts(), QStringList{message});
        QVERIFY(dialog->findChild<CDlgAddTime*>()->isVisible()); // stays open with the user's times
    }
}

void PlanningTest::deletingAWindowIsStoredAtOnce() {
    start("08:00:00---09:00:00|10:00:00---12:00:00|");
    CDlgTimeSet* dialog = openTimeSet();
    WindowList(*dialog).setCurrentRow(0);
    Deep<QPushButton>(*dialog, "deleteWindowButton")->click();
    QCOMPARE(StoredItems(*dialog), List({"10:00:00---12:00:00"}));
    // The last window is kept: without one nothing can be planned.
    WindowList(*dialog).setCurrentRow(0);
    // Forgets the boxes shown so far, so that the comparison below sees just what the second
    // delete brings up.
    ClearShownBoxes();
    Deep<QPushButton>(*dialog, "deleteWindowButton")->click();
    QCOMPARE(ShownTexts(), List({"至少要保留一个时间段：请先添加新的时间段，再删除这一个"}));
    QCOMPARE(StoredItems(*dialog), List({"10:00:00---12:00:00"}));
    // Leaving with "取消" keeps what was stored.
    Direct<QPushButton>(*dialog, "cancelButton")->click();
    QCOMPARE(StoreColumn(f_->db().store(), "SELECT timespan FROM tbl_config", "timespan"),
             List({"10:00:00---12:00:00|"}));
    // Cancelling plans nothing: 1002 keeps its old time and the others remain without one.
    QCOMPARE(storedTimes(), List({"-", "07:00:00", "-", "-"}));
}

void PlanningTest::rulesPlanning() {
    start("08:00:00---10:00:00|");
    CDlgTimeSet* dialog = openTimeSet();
    // The click selects the rules and also brings up the rules dialog, which is why it can be used
    // right away.
    Direct<QRadioButton>(*dialog, "rulesRadio")->click();
    CDlgMSSet& rules = RulesDialog(*dialog);
    QVERIFY(rules.isVisible());
    QVERIFY(Child<QLineEdit>(rules, "minuteEdit").text().isEmpty());
    QVERIFY(Child<QLabel>(rules, "rulesHintLabel").text().contains(QStringLiteral("例如")));
    Child<QLineEdit>(rules, "minuteEdit").setText(QStringLiteral("5"));
    // Typed out of order and with extra blanks on purpose. The stored form is sorted, with one
    // blank after each number: "0 30 ".
    Child<QLineEdit>(rules, "secondEdit").setText(QStringLiteral(" 30  0"));
    // 5 stands for 05, 15 ... 55, each at :00 and :30.
    QCOMPARE(Child<QLabel>(rules, "rulesPreviewLabel").text(), QStringLiteral("每小时 12 个时刻"));
    Direct<QPushButton>(rules, "okButton")->click();
    QVERIFY(!rules.isVisible());
    QCOMPARE(
        StoreColumn(f_->db().store(), "SELECT adv_minute || '|' || adv_second AS r FROM tbl_advset", "r"),
        QStringList{QStringLiteral("5 |0 30 ")});

    Direct<QPushButton>(*dialog, "okButton")->click();
    // The four offers take the first four minutes that fit, each at second 00. The moment 08:05:30
    // also fits the rules and lies between the first two times, yet it is passed over.
    const QStringList planned = List({"08:05:00", "08:15:00", "08:25:00", "08:35:00"});
    QCOMPARE(ColumnOf(page(), OfferTableModel::PlannedTime), planned);
    QCOMPARE(storedTimes(), planned);

    // The dialog opens again with the stored rules.
    dialog = openTimeSet();
    Direct<QRadioButton>(*dialog, "rulesRadio")->click();
    QCOMPARE(Child<QLineEdit>(RulesDialog(*dialog), "secondEdit").text(), QStringLiteral("0 30 "));
}

// Each row has one wrong entry. minuteFocused tells which edit must have the focus after the
// message, so that the user can correct the entry there.
void PlanningTest::rulesAreCheckedBeforeTheyAreStored_data() {
    QTest::addColumn<QString>("minute");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("minuteFocused");
    const QString characters = QString::fromUtf8(kRuleCharacterMessage.data(), kRuleCharacterMessage.size());
    QTest::newRow("letter") << QStringLiteral("5a") << QStringLiteral("0") << characters << true;
    // Numbers are separated by blanks; a comma counts as a character that is not allowed.
    QTest::newRow("comma in seconds") << QStringLiteral("5") << QStringLiteral("0,30") << characters << false;
    QTest::newRow("minute 60") << QStringLiteral("60") << QStringLiteral("0")
                               << QStringLiteral("输入的分钟不正确，范围应该在0–59之间") << true;
    QTest::newRow("second 99") << QStringLiteral("5") << QStringLiteral("99")
                               << QStringLiteral("输入的秒钟不正确，范围应该在0–59之间") << false;
    // 0 stands for 00, 10 ... 50: 30 would be dropped, so it is named instead
    QTest::newRow("covered minute") << QStringLiteral("0 30") << QStringLiteral("0")
                                    << QString::fromStdString(CoveredMinutesMessage("30")) << true;
}

void PlanningTest::rulesAreCheckedBeforeTheyAreStored() {
    QFETCH(QString, minute);
    QFETCH(QString, second);
    QFETCH(QString, message);
    QFETCH(bool, minuteFocused);
    start();
    CDlgTimeSet* dialog = openTimeSet();
    Direct<QRadioButton>(*dialog, "rulesRadio")->click();
    CDlgMSSet& rules = RulesDialog(*dialog);
    auto& minuteEdit = Child<QLineEdit>(rules, "minuteEdit");
    auto& secondEdit = Child<QLineEdit>(rules, "secondEdit");
    rules.activateWindow();
    minuteEdit.setText(minute);
    secondEdit.setText(second);
    Direct<QPushButton>(rules, "okButton")->click();
    QCOMPARE(ShownTexts(), QStringList{message});
    QVERIFY(rules.isVisible());
    QCOMPARE(rules.focusWidget(), minuteFocused ? &minuteEdit : &secondEdit);
    // A refused rule must reach neither the store nor the memory, or a later plan could use it.
    QVERIFY(f_->db().store().query("SELECT * FROM tbl_advset").empty());
    QVERIFY(f_->window().core().publishRules().minuteRule.empty());
    // Enter closes it without saving, as Escape does.
    QTest::keyClick(&rules, Qt::Key_Return);
    QVERIFY(!rules.isVisible());
    QVERIFY(f_->db().store().query("SELECT * FROM tbl_advset").empty());
}

void PlanningTest::onlyTheSelectedRows() {
    start("08:00:00---18:00:00|");
    Direct<QCheckBox>(page(), "onlySelectedCheck")->setChecked(true);
    // Select adds to the selection without clearing it, and Rows widens the index to its whole
    // row. Both calls together leave rows 1 and 3 selected, which are 1002 and 1004.
    OfferTable(page()).selectionModel()->select(OfferRows(page()).index(3, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    OfferTable(page()).selectionModel()->select(OfferRows(page()).index(1, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    CDlgTimeSet* dialog = openTimeSet();
    Direct<QPushButton>(*dialog, "okButton")->click();
    // Two offers leave one gap, so they take the two ends of the window. The old 07:00:00 of 1002
    // is replaced, and the unselected rows keep having no time.
    QCOMPARE(ColumnOf(page(), OfferTableModel::PlannedTime), List({"", "08:00:00", "", "18:00:00"}));
    QCOMPARE(storedTimes(), List({"-", "08:00:00", "-", "18:00:00"}));
}

// start() is not used here, because it expects alice's four rows alone; bob has to be stored
// before the window opens so that his category takes part.
void PlanningTest::eachCategoryOnItsOwn() {
    f_->storeAccount("bob", "pb");
    QVERIFY(f_->startWindow());
    QVERIFY(f_->stopStartupRun());
    // A single user is chosen on purpose: planning by category must still reach bob's offer.
    UserCombo(page()).setCurrentIndex(UserCombo(page()).findText(QStringLiteral("alice")));
    Direct<QCheckBox>(page(), "byCategoryCheck")->setChecked(true);
    CDlgTimeSet* dialog = openTimeSet();
    addWindow(*dialog, QTime(8, 0), QTime(18, 0));
    Direct<QPushButton>(*dialog, "okButton")->click();
    // Every offer of every account is listed afterwards; each category is spread on its own.
    QCOMPARE(ColumnOf(page(), OfferTableModel::OfferId), List({"1001", "1002", "1003", "1004", "2001"}));
    // 1001 and 1003 share one category, 1002 and 1004 another, so each pair takes both ends of the
    // window. 2001 is alone in its category and gets the start.
    QCOMPARE(ColumnOf(page(), OfferTableModel::PlannedTime),
             List({"08:00:00", "08:00:00", "18:00:00", "18:00:00", "08:00:00"}));
    QCOMPARE(storedTimes(), List({"08:00:00", "08:00:00", "18:00:00", "18:00:00"}));
    QCOMPARE(storedTimes("bob"), List({"08:00:00"}));
    QCOMPARE(ShownCount(page()), std::size_t{5});
    QCOMPARE(RepostedCount(page()), std::size_t{1});
}

void PlanningTest::simpleIntervalAcrossMidnight() {
    start();
    QTableView& table = OfferTable(page());
    for (int row : {2, 0, 1}) { // the order of selecting does not matter, the list order does
        table.selectionModel()->select(OfferRows(page()).index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QVERIFY(page().showContextMenu(QPoint(5, 5)));
    OfferContextMenu(page()).findChild<QAction*>(QStringLiteral("simpleSetAction"))->trigger();
    OfferContextMenu(page()).hide();
    CDlgSimpleSet* dialog = f_->window().findChild<CDlgSimpleSet*>();
    QVERIFY(dialog != nullptr);
    auto& startEdit = Child<QTimeEdit>(*dialog, "startTimeEdit");
    auto& intervalEdit = Child<QLineEdit>(*dialog, "intervalEdit");
    QCOMPARE(startEdit.text(), QStringLiteral("08:00:00"));
    QCOMPARE(intervalEdit.text(), QStringLiteral("60"));

    // What is not a positive whole number keeps the dialog open, says what it takes and plans
    // nothing.
    startEdit.setTime(QTime(23, 59, 0));
    // The list covers empty, non-numeric, negative, zero, fractional and mixed input, and 86401 as
    // the first value above the limit. Each round must bring exactly one message, so the boxes are
    // cleared at its start.
    for (const char* typed : {"", "abc", "-5", "0", "1.5", "60秒", "86401", "100000"}) {
        ClearShownBoxes();
        intervalEdit.setText(QString::fromUtf8(typed));
        Direct<QPushButton>(*dialog, "okButton")->click();
        QCOMPARE(ShownTexts(), List({"间隔秒数应为 1–86400 之间的整数（86400 秒为一天）"}));
        QVERIFY(dialog->isVisible());
        QCOMPARE(storedTimes(), List({"-", "07:00:00", "-", "-"}));
    }
    // Full-width digits, as a Chinese input method types them, are taken.
    intervalEdit.setText(QStringLiteral("６０"));
    Direct<QPushButton>(*dialog, "okButton")->click();
    // Midnight is a planned time; the offer never planned shows none.
    const QStringList planned = List({"23:59:00", "00:00:00", "00:01:00", ""});
    QCOMPARE(ColumnOf(page(), OfferTableModel::PlannedTime), planned);
    QCOMPARE(storedTimes(), List({"23:59:00", "00:00:00", "00:01:00", "-"}));
    // Memory must hold midnight as a written time, since an offer without a plan is shown as
    // empty.
    QCOMPARE(f_->window().core().accountAt(0).offers.at(1).sendTime, std::string("00:00:00"));
    QCOMPARE(ColumnOf(page(), OfferTableModel::Status).at(1), QStringLiteral("已重发"));
    QTRY_VERIFY(f_->window().findChild<CDlgSimpleSet*>() == nullptr);
}

} // namespace
} // namespace vemto

// QTEST_MAIN supplies main() for this test program. The .moc file is included after it because the
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(vemto::PlanningTest)
#include "PlanningTest.moc"
