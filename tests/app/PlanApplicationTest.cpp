/*
 * Checks that ApplyPlan puts each send time both in the stored offer table and in the account list
 * held in memory, and that a store error leaves both as they were. Set-up writes three offers to
 * the table and loads them into the list from there, so the two sides begin equal. A test then
 * applies one plan and reads each side back on its own.
 */
#include "app/PlanApplication.h"

#include "store/LoadAccountOffers.h"
#include "store/OfferTable.h"
#include "support/RecordingMessenger.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

using Times = std::vector<std::string>;

// alice has 101 and 102, bob has an offer 102 of his own; all planned at 07:00:00. A large plan
// is written in one pass over the table, a small one offer by offer: each test runs both ways (the
// large plan made so by times for offers that nobody has).
class PlanApplicationTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        db.addOffer("101", "杯子 101", "杯子", "alice", "07:00:00");
        db.addOffer("102", "杯子 102", "杯子", "alice", "07:00:00");
        db.addOffer("102", "壶 102", "壶", "bob", "07:00:00");
        for (const char* user : {"alice", "bob"}) {
            // The append runs as an argument, so the account is in the list before its offers are
            // loaded. alice takes position 0 and bob position 1, the positions the tests pass to
            // inMemory.
            LoadAccountOffers(db.store(), accounts, accounts.append(Account{user, "pw", {}, {}}), messenger);
        }
    }
    Times stored(const std::string& user) {
        Times times;
        for (const auto row :
             db.store().query("SELECT GSENDTIME FROM tbl_goods WHERE UNAME = ? ORDER BY rowid", {user})) {
            times.push_back(row.text("GSENDTIME"));
        }
        return times;
    }
    Plan plan(Plan planned) {
        if (GetParam()) {
            // Fills the plan up to exactly kPlanScannedFrom entries. A plan of two gets
            // identifiers from 900002 on; carol has no rows, so these entries change no stored
            // offer.
            for (std::size_t i = planned.size(); i < OfferTable::kPlanScannedFrom; ++i) {
                planned.push_back({std::to_string(900000 + i), "carol", "10:00:00"});
            }
        }
        return planned;
    }
    Times inMemory(std::size_t position) {
        Times times;
        for (const OfferRecord& offer : accounts.copyOf(position).offers) {
            times.push_back(offer.sendTime);
        }
        return times;
    }

    test::TestDatabase db;
    AccountList accounts;
    test::RecordingMessenger messenger;
};

TEST_P(PlanApplicationTest, EachTimeReachesItsOfferOfItsAccountInStoreAndMemory) {
    // The plan names 102 before 101, the reverse of the stored order, so times handed out by
    // position instead of by identifier would come out swapped.
    ApplyPlan(db.store(), accounts, plan({{"102", "alice", "08:00:00"}, {"101", "alice", "09:30:00"}}));
    EXPECT_EQ(stored("alice"), (Times{"09:30:00", "08:00:00"}));
    EXPECT_EQ(inMemory(0), (Times{"09:30:00", "08:00:00"}));
    EXPECT_EQ(stored("bob"), (Times{"07:00:00"})) << "bob's offer 102 is another offer";
    EXPECT_EQ(inMemory(1), (Times{"07:00:00"}));
}

TEST_P(PlanApplicationTest, StoreErrorLeavesThePreviousPlanWhole) {
    // The trigger refuses only alice's 102, which comes second in the plan. Written offer by
    // offer, 101 may already hold 08:00:00 by then, and ABORT undoes just the failing statement,
    // so 101 is back at 07:00:00 only if the whole plan is undone.
    db.store().execute(
        "CREATE TRIGGER refuse BEFORE UPDATE ON tbl_goods WHEN OLD.GID = 102 AND OLD.UNAME = 'alice' "
        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    EXPECT_THROW(
        ApplyPlan(db.store(), accounts, plan({{"101", "alice", "08:00:00"}, {"102", "alice", "09:00:00"}})),
        StoreError);
    EXPECT_EQ(stored("alice"), (Times{"07:00:00", "07:00:00"}));
    EXPECT_EQ(inMemory(0), (Times{"07:00:00", "07:00:00"}));
}

INSTANTIATE_TEST_SUITE_P(SmallAndLarge, PlanApplicationTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Scanned" : "OfferByOffer"; });

} // namespace
} // namespace vemto
