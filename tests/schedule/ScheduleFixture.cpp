/*
 * Sets up accounts and offers for schedule tests and reads an offer's time back from the three
 * places that hold it: the tbl_goods table, the account list in memory and the rows of the offer
 * list. addAccount fills the first two, and listAccount copies an account's offers into the rows.
 * A test can then plan through context and compare storedTimes, memoryTimes and rowTimes, with
 * refuseUpdatesOf making the store fail for a chosen offer.
 */
#include "ScheduleFixture.h"

#include "store/LoadAccountOffers.h"

namespace vemto::test {

std::size_t ScheduleFixture::addAccount(const std::string& user, const std::vector<Offer>& offers) {
    for (const Offer& offer : offers) {
        db.addOffer(offer.gid, "offer " + offer.gid, offer.category, user, offer.sendTime, offer.sended);
    }
    // The account starts without offers or categories; loading fills it from the store, so the
    // offers have to be written first.
    const std::size_t position = accounts.append(Account{user, "pw", {}, {}});
    LoadAccountOffers(db.store(), accounts, position, messenger);
    return position;
}

void ScheduleFixture::listAccount(std::size_t position) {
    const Account account = accounts.copyOf(position);
    rows.fill(account.offers, account.offers.size());
}

void ScheduleFixture::refuseUpdatesOf(const std::string& gid) {
    // SQLite can't bind parameters inside a trigger, so the gid is built into the text; std::stoll
    // throws if it does not start with a number. ABORT undoes the refused statement and reports
    // kRefusal. The gid is part of the trigger's name, so a second call for the same offer fails.
    db.store().execute("CREATE TRIGGER refuse_" + gid +
                       " BEFORE UPDATE ON tbl_goods WHEN OLD.GID = " + std::to_string(std::stoll(gid)) +
                       " BEGIN SELECT RAISE(ABORT, '" + kRefusal + "'); END");
}

std::string ScheduleFixture::storedTime(const std::string& gid) {
    const QueryResult result =
        db.store().query("SELECT GSENDTIME FROM tbl_goods WHERE GID = ?", {std::stoll(gid)});
    // Tells a missing row from an offer whose stored time is empty.
    return result.empty() ? "<no row>" : result[0].text("GSENDTIME");
}

std::vector<std::string> ScheduleFixture::storedTimes(const std::vector<std::string>& gids) {
    std::vector<std::string> times;
    for (const auto& gid : gids) {
        times.push_back(storedTime(gid));
    }
    return times;
}

std::vector<std::string> ScheduleFixture::rowTimes() const {
    std::vector<std::string> times;
    for (std::size_t row = 0; row < rows.rowCount(); ++row) {
        times.push_back(rows.row(row).sendTime);
    }
    return times;
}

std::vector<std::string> ScheduleFixture::memoryTimes(std::size_t position) const {
    std::vector<std::string> times;
    for (const OfferRecord& offer : accounts.copyOf(position).offers) {
        times.push_back(offer.sendTime);
    }
    return times;
}

} // namespace vemto::test
