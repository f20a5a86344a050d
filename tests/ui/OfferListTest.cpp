// The offer list page: the choosers, "全部", the search and the right-click menu's conditions.
#include "WindowFixture.h"
#include "model/RepostUrl.h"
#include "ui/CDlgTimeSetting.h"
#include "ui/ChooserItems.h"
#include "ui/OfferTableModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace vemto {
namespace {

using namespace test;

// The passwords match those that init() passes to storeAccount() for the same users.
const std::vector<FakeAccount> kMarketplace{{"alice", "pa", {}, {}}, {"bob", "pb", {}, {}}};

// Qt Test calls init() before and cleanup() after each test function, and for search() around each
// data row, so every case gets its own database and window. The tests drive the page through its
// combo boxes, edits and buttons, then read the table back column by column with ColumnOf().
class OfferListTest : public test::WindowTestCase {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void choosingAUserListsItsOffersFromMemory();
    void choosingACategoryListsItsOffersFromMemory();
    void showAllNumbersOnAcrossAccounts();
    void search_data();
    void search();
    void contextMenuNeedsASelectionAndNoRun();

private:
    // Dereferences f_, so it can be used only between init() and cleanup().
    CDlgTimeSetting& page() { return f_->offerList(); }
    // Selects by exact text. findText() returns -1 for a text that is not in the box, which would
    // clear the choice instead of making one.
    void choose(QComboBox& combo, const char* text) {
        combo.setCurrentIndex(combo.findText(QString::fromUtf8(text)));
    }
    std::unique_ptr<WindowFixture> f_;
};

void OfferListTest::init() {
    f_ = std::make_unique<WindowFixture>(kMarketplace);
    TestDatabase& db = f_->db();
    // The offers are built for the checks below. 1001 and 2001 have no planned time, and 1002 and
    // 2002 carry the reposted mark. The titles contain "%", "_" and "100" so that the search can
    // be tested on characters that SQL patterns treat specially. A changed title or category
    // alters the expected lists of several tests.
    db.addOffer("1001", "不锈钢保温杯", "杯子", "alice");
    db.addOffer("1002", "紫砂茶壶  一口价", "茶壶", "alice", "09:00:00", 1);
    db.addOffer("1003", "100%纯棉毛巾", "毛巾", "alice", "10:00:00");
    db.addOffer("1004", "A_B 测试杯", "杯子", "alice", "11:00:00");
    db.addOffer("2001", "玻璃杯", "杯子", "bob");
    db.addOffer("2002", "100元礼品", "礼品", "bob", "12:00:00", 1);
    // Accounts are stored before startWindow(), because the page lists what was loaded at the
    // start. Alice comes first, which gives the account order that the lists of both accounts
    // expect.
    f_->storeAccount("alice", "pa");
    f_->storeAccount("bob", "pb");
    // When a check fails in init(), Qt Test skips the test function, so no test works on a window
    // that did not start.
    QVERIFY(f_->startWindow());
}

void OfferListTest::cleanup() {
    f_.reset();
}

void OfferListTest::choosingAUserListsItsOffersFromMemory() {
    // A change to the store after the start does not show: the choice lists what memory holds.
    f_->db().store().execute("DELETE FROM tbl_goods WHERE GID = 1003");
    choose(UserCombo(page()), "alice");
    // 1003 is still listed although its row has just been deleted from the store.
    QCOMPARE(ColumnOf(page(), OfferTableModel::OfferId), List({"1001", "1002", "1003", "1004"}));
    QCOMPARE(ColumnOf(page(), OfferTableModel::Number), List({"1", "2", "3", "4"}));
    // Not planned yet is no time at all, not midnight.
    QCOMPARE(ColumnOf(page(), OfferTableModel::PlannedTime), List({"", "09:00:00", "10:00:00", "11:00:00"}));
    QCOMPARE(ColumnOf(page(), OfferTableModel::Status), List({"未重发", "已重发", "未重发", "未重发"}));
    QCOMPARE(ColumnOf(page(), OfferTableModel::User), QStringList(4, QStringLiteral("alice")));
    QCOMPARE(ColumnOf(page(), OfferTableModel::RepostUrl),
             (QStringList{QString::fromStdString(BuildRepostUrl("1001", false)),
                          QString::fromStdString(BuildRepostUrl("1002", true)),
                          QString::fromStdString(BuildRepostUrl("1003", false)),
                          QString::fromStdString(BuildRepostUrl("1004", false))}));
    // Four offers give three entries, since 1001 and 1004 share a category. The entries stand in
    // the order in which the offers first name them.
    QCOMPARE(ItemsOf(CategoryCombo(page())), List({"杯子", "茶壶", "毛巾"}));
    // Choosing a user fills the category box but selects nothing in it, so the list is not
    // narrowed yet.
    QCOMPARE(CategoryCombo(page()).currentIndex(), -1);
    QCOMPARE(ShownCount(page()), std::size_t{4});
    QCOMPARE(RepostedCount(page()), std::size_t{1});
    QCOMPARE(page().findChild<QLineEdit*>(QStringLiteral("offerCountEdit"))->text(), QStringLiteral("4"));
    QCOMPARE(page().findChild<QLineEdit*>(QStringLiteral("repostedCountEdit"))->text(), QStringLiteral("1"));
    // The identifier and the address are there for the program, not for people.
    QVERIFY(OfferTable(page()).isColumnHidden(OfferTableModel::OfferId));
    QVERIFY(OfferTable(page()).isColumnHidden(OfferTableModel::RepostUrl));
    // The titles take the width that the other columns leave.
    const QTableView& table = OfferTable(page());
    // Column widths settle when the layout events are handled, so this waits instead of comparing
    // at once. The sum below relies on that wait.
    QTRY_VERIFY(table.columnWidth(OfferTableModel::Title) > table.columnWidth(OfferTableModel::User));
    int widths = 0;
    for (int column = 0; column < OfferTableModel::ColumnCount; ++column) {
        widths += table.isColumnHidden(column) ? 0 : table.columnWidth(column);
    }
    // Equal sums mean that the visible columns fill the table exactly, with neither a gap at the
    // right nor a need to scroll sideways. Hidden columns count as zero.
    QCOMPARE(widths, table.viewport()->width());
}

void OfferListTest::choosingACategoryListsItsOffersFromMemory() {
    // A change to the store after the start does not show: the choice lists what memory holds.
    f_->db().addOffer("1005", "新保温杯", "杯子", "alice");
    choose(UserCombo(page()), "alice");
    choose(CategoryCombo(page()), "杯子");
    // 1005 has the same category and user but was added after the start, so it must be missing
    // here.
    QCOMPARE(ColumnOf(page(), OfferTableModel::OfferId), List({"1001", "1004"}));
    QCOMPARE(ColumnOf(page(), OfferTableModel::PlannedTime), List({"", "11:00:00"}));
    QCOMPARE(ShownCount(page()), std::size_t{2});

    // Without a chosen user the category's offers of every account are listed, account by account.
    ClearSelection(UserCombo(page()));
    // QComboBox signals an index change only when the index really changes. Going to -1 first
    // makes the following choice of the same category count as a new one.
    CategoryCombo(page()).setCurrentIndex(-1);
    choose(CategoryCombo(page()), "杯子");
    QCOMPARE(ColumnOf(page(), OfferTableModel::OfferId), List({"1001", "1004", "2001"}));

    // A category whose offers are gone leaves the list empty and the reposted count as it was.
    choose(UserCombo(page()), "alice");
    // This empties the account in memory while the category box keeps its entries, so a category
    // without offers can still be chosen.
    QVERIFY(f_->window().core().clearAccountOffers("alice")); // the chooser keeps its categories
    choose(CategoryCombo(page()), "毛巾");
    QCOMPARE(OfferRows(page()).rowCount(), 0);
    QCOMPARE(ShownCount(page()), std::size_t{0});
    // The 1 dates from choosing alice, whose 1002 is reposted; the empty category does not set it
    // back to 0.
    QCOMPARE(RepostedCount(page()), std::size_t{1});
}

void OfferListTest::showAllNumbersOnAcrossAccounts() {
    // Choosing a user first gives the button something to undo: the checks at the end expect no
    // chosen user and an empty category box.
    choose(UserCombo(page()), "alice");
    page().findChild<QPushButton*>(QStringLiteral("showAllButton"))->click();
    // Numbering continues over the account border: bob's first offer is 5, not 1 again.
    QCOMPARE(ColumnOf(page(), OfferTableModel::Number), List({"1", "2", "3", "4", "5", "6"}));
    QCOMPARE(ColumnOf(page(), OfferTableModel::OfferId),
             List({"1001", "1002", "1003", "1004", "2001", "2002"}));
    QCOMPARE(ColumnOf(page(), OfferTableModel::User),
             List({"alice", "alice", "alice", "alice", "bob", "bob"}));
    QCOMPARE(ColumnOf(page(), OfferTableModel::PlannedTime).at(4), QString());
    QCOMPARE(ShownCount(page()), std::size_t{6});
    QCOMPARE(RepostedCount(page()), std::size_t{2});
    QCOMPARE(UserCombo(page()).currentIndex(), -1);
    QCOMPARE(CategoryCombo(page()).count(), 0);
}

// Each row gives the two search texts, the user to choose and the expected identifiers in list
// order. An empty user stands for a search over both accounts.
void OfferListTest::search_data() {
    QTest::addColumn<QString>("contains");
    QTest::addColumn<QString>("excludes");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("everything") << QString() << QString() << QString()
                                << List({"1001", "1002", "1003", "1004", "2001", "2002"});
    QTest::newRow("contains") << QStringLiteral("杯") << QString() << QString()
                              << List({"1001", "1004", "2001"});
    QTest::newRow("contains but not")
        << QStringLiteral("杯") << QStringLiteral("玻璃") << QString() << List({"1001", "1004"});
    // As an SQL wildcard "%" would match all six titles, and "_" in the next row would do the
    // same. Taken literally, each is found in one title.
    QTest::newRow("percent is literal") << QStringLiteral("%") << QString() << QString() << List({"1003"});
    QTest::newRow("underscore is literal") << QStringLiteral("_") << QString() << QString() << List({"1004"});
    // Only the title of 1003 contains "0%". 2002 has "100" followed by another character, so it
    // stays in the result.
    QTest::newRow("excluded percent")
        << QString() << QStringLiteral("0%") << QString() << List({"1001", "1002", "1004", "2001", "2002"});
    // Left untrimmed, the blanks around "100" would match neither title, as both begin with "100"
    // directly.
    QTest::newRow("blanks trimmed") << QStringLiteral("  100 ") << QString() << QString()
                                    << List({"1003", "2002"});
    // The text also matches bob's 2002, so the result shows that the chosen user limits the
    // search.
    QTest::newRow("chosen user") << QStringLiteral("100") << QString() << QStringLiteral("alice")
                                 << List({"1003"});
}

void OfferListTest::search() {
    QFETCH(QString, contains);
    QFETCH(QString, excludes);
    QFETCH(QString, user);
    QFETCH(QStringList, found);
    if (user.isEmpty()) {
        // Every account: "全部" leaves no account chosen (the start-up lists the first one).
        page().findChild<QPushButton*>(QStringLiteral("showAllButton"))->click();
    } else {
        choose(UserCombo(page()), user.toUtf8().constData());
    }
    auto* containsEdit = page().findChild<QLineEdit*>(QStringLiteral("containsEdit"));
    containsEdit->setText(contains);
    page().findChild<QLineEdit*>(QStringLiteral("excludesEdit"))->setText(excludes);
    page().findChild<QPushButton*>(QStringLiteral("searchButton"))->click();

    QCOMPARE(ColumnOf(page(), OfferTableModel::OfferId), found);
    // The page writes the trimmed text back into the edit, so "  100 " reads "100" after the
    // search.
    QCOMPARE(containsEdit->text(), contains.trimmed());
    QCOMPARE(ShownCount(page()), static_cast<std::size_t>(found.size()));
    // Search results show the stored planned time as it is, an empty one included.
    const QStringList ids = ColumnOf(page(), OfferTableModel::OfferId);
    const QStringList times = ColumnOf(page(), OfferTableModel::PlannedTime);
    const QStringList status = ColumnOf(page(), OfferTableModel::Status);
    std::size_t reposted = 0;
    // Each found row is compared with what init() stored for that offer. The reposted rows are
    // counted on the way, so the page's count is checked against the result and not against the
    // whole store: "杯" finds three offers and a count of 0.
    for (int row = 0; row < ids.size(); ++row) {
        const bool unplanned = ids[row] == QStringLiteral("1001") || ids[row] == QStringLiteral("2001");
        QCOMPARE(times[row].isEmpty(), unplanned);
        const bool wasReposted = ids[row] == QStringLiteral("1002") || ids[row] == QStringLiteral("2002");
        QCOMPARE(status[row], wasReposted ? QStringLiteral("已重发") : QStringLiteral("未重发"));
        reposted += wasReposted ? 1 : 0;
    }
    QCOMPARE(RepostedCount(page()), reposted);
}

void OfferListTest::contextMenuNeedsASelectionAndNoRun() {
    choose(UserCombo(page()), "alice");
    // Wait until the start-up run shows in the disabled button. Before that, a refused menu would
    // not prove that the run is the reason.
    QTRY_VERIFY(
        !page().findChild<QPushButton*>(QStringLiteral("runButton"))->isEnabled()); // the start-up's run
    // With a row selected, the run is the one condition left that keeps the menu closed.
    OfferTable(page()).selectRow(1);
    QVERIFY(!page().showContextMenu(QPoint(5, 5)));
    QVERIFY(!OfferContextMenu(page()).isVisible());

    // The selection is left alone, so ending the run is what makes the same call succeed now.
    QVERIFY(f_->stopStartupRun());
    QVERIFY(page().showContextMenu(QPoint(5, 5)));
    QVERIFY(OfferContextMenu(page()).isVisible());
    const QList<QAction*> actions = OfferContextMenu(page()).actions();
    // The size includes separators, so the indexes below are positions in the menu and not numbers
    // of commands.
    QCOMPARE(actions.size(), 5);
    QCOMPARE(actions[0]->text(), QStringLiteral("立即重发选中信息"));
    QVERIFY(actions[1]->isSeparator());
    QCOMPARE(actions[2]->text(), QStringLiteral("简单设置选中信息"));
    QCOMPARE(actions[4]->text(), QStringLiteral("导出列表为CSV..."));
    // Hidden by hand, so that the last visibility check tells about the refused call and not about
    // this menu still being open.
    OfferContextMenu(page()).hide();

    // Without a selection (or during a run) only the export is offered.
    OfferTable(page()).clearSelection();
    QVERIFY(!page().showContextMenu(QPoint(5, 5)));
    QVERIFY(!OfferContextMenu(page()).isVisible());
}

} // namespace
} // namespace vemto

QTEST_MAIN(vemto::OfferListTest)
#include "OfferListTest.moc"
