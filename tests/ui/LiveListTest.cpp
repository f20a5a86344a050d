// The offer list under a fast run: marks reach their rows in constant time and the view in
// batches, so a catch-up of many offers never floods the window's thread.
#include "WindowFixture.h"
#include "ui/CDlgTimeSetting.h"
#include "ui/OfferTableModel.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace vemto {
namespace {

using namespace test;

// Identifiers run without gaps from 100000, so the offer at position i has gid 100000 + i; the
// bulk test uses this to get from an identifier to its row.
std::vector<OfferRecord> Rows(int count, const std::string& user) {
    std::vector<OfferRecord> rows;
    for (int i = 0; i < count; ++i) {
        OfferRecord offer;
        offer.gid = std::to_string(100000 + i);
        offer.gname = "保温杯";
        offer.uname = user;
        rows.push_back(std::move(offer));
    }
    return rows;
}

class LiveListTest : public test::WindowTestCase {
    Q_OBJECT
private Q_SLOTS:
    void manyMarksReachTheViewAsOneChange();
    void aMarkReachesTheRowOfItsOwnAccount();
};

void LiveListTest::manyMarksReachTheViewAsOneChange() {
    OfferTableModel model;
    model.fill(Rows(100000, "seller01"));
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy shown(&model, &OfferTableModel::marksShown);
    // The step of 7 spreads the marks over distinct rows. The last gid is 100000 + 9999 * 7 =
    // 169993, inside the filled range that ends at 199999, so the lookup can be dereferenced.
    for (int i = 0; i < 10000; ++i) {
        model.setReposted(*model.findOffer(std::to_string(100000 + i * 7)), true);
    }
    // The loop never returns to the event loop, so a deferred update has had no chance to run yet.
    // This check must stay ahead of QTRY_COMPARE, which processes events.
    QVERIFY2(changes.isEmpty(), "nothing is drawn while the marks come");
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(model.repostedCount(), std::size_t{10000});
    QCOMPARE(model.index(7 * 9999, OfferTableModel::Status).data().toString(), QStringLiteral("已重发"));
}

void LiveListTest::aMarkReachesTheRowOfItsOwnAccount() {
    WindowFixture f({{"seller01", "pass01", {}, {}}, {"seller02", "pass02", {}, {}}});
    // Two accounts list offers with the same identifiers.
    for (const std::string user : {"seller01", "seller02"}) {
        for (const std::string gid : {"100000", "100001", "100002"}) {
            f.db().addOffer(gid, "保温杯", "杯子", user);
        }
        f.storeAccount(user, user == "seller01" ? "pass01" : "pass02");
    }
    QVERIFY(f.startWindow());
    QWidget& page = f.offerList();
    page.findChild<QPushButton*>(QStringLiteral("showAllButton"))->click();
    QCOMPARE(OfferRows(page).rowCount(), 6);
    f.window().uiPort().offerReposted("100001", "seller02");
    QTRY_COMPARE(RepostedCount(page), std::size_t{1});
    // The rows come account by account: seller01 fills 0 to 2 and seller02 fills 3 to 5. Offer
    // 100001 of seller02 is therefore row 4, while row 1, with the same identifier, must keep its
    // old status.
    QTRY_COMPARE(ColumnOf(page, OfferTableModel::Status),
                 List({"未重发", "未重发", "未重发", "未重发", "已重发", "未重发"}));
}

} // namespace
} // namespace vemto

QTEST_MAIN(vemto::LiveListTest)
#include "LiveListTest.moc"
