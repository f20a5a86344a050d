/*
 * Sets up the surroundings of a repost run for the tests. One list of simulated accounts feeds
 * both the fake marketplace and the temp store, so an offer planned in the store also exists where
 * it is sent. A test plans offers, which updates the store and then reloads memory, starts the run
 * and drives the manual clock. Results are read back from the marketplace, the store, memory or
 * the recorded events.
 */
#include "RunFixture.h"

#include "store/HistoryTable.h"
#include "system/LocalCalendar.h"

namespace vemto::test {

namespace {

std::vector<FakeAccount> SimulatedAccounts() {
    FakeAccount first{"seller01", "p&ss#1", {}, {}};
    for (const char* id : {"1001", "1002", "1003", "1004"}) {
        first.offers.push_back({id, std::string("保温杯") + id, "杯子", false, false, true});
    }
    first.offers[1].fixedPrice = true;
    FakeAccount second{"seller02", "另一个密码", {}, {}};
    for (const char* id : {"2001", "2002"}) {
        second.offers.push_back({id, std::string("茶壶") + id, "茶壶", false, false, true});
    }
    return {first, second};
}

} // namespace

// The flag is ignored, so a refused sign-in is timed too. A later sign-in of the same account
// replaces the earlier time.
void TimedRunEvents::accountSignedIn(const std::string& userName, bool) {
    std::lock_guard lock(mutex_);
    signIns_[userName] = clock_.now();
}

void TimedRunEvents::repostSent(const std::string& gid, const std::string&, double) {
    std::lock_guard lock(mutex_);
    // The first 11 characters are the date and a space: "2026-12-16 09:00:00" for 1001 becomes
    // "1001@09:00:00".
    reposts_.push_back(gid + "@" + FormatLocalTimestamp(clock_.now()).substr(11));
}

std::map<std::string, TimePoint> TimedRunEvents::signInTimes() const {
    std::lock_guard lock(mutex_);
    return signIns_;
}

std::vector<std::string> TimedRunEvents::repostTimes() const {
    std::lock_guard lock(mutex_);
    return reposts_;
}

RunFixture::RunFixture()
    : market(SimulatedAccounts()), clock(LocalTime(2026, 12, 16, 8, 0, 0)), events(clock), client(messenger) {
    market.useAsMarketplace();
    for (const auto& account : SimulatedAccounts()) {
        for (const auto& offer : account.offers) {
            // The stored title of a fixed-price offer carries a suffix that the marketplace's
            // title lacks, so 1002 is stored as "保温杯1002  一口价".
            db.addOffer(offer.id, offer.title + (offer.fixedPrice ? "  一口价" : ""), offer.category,
                        account.login);
        }
    }
    reloadAccounts();
    run = std::make_unique<RepostRun>(
        RunServices{book, db.store(), client, clock, events, messenger, power, historyWriter});
}

RunFixture::~RunFixture() {
    // Ends the workers while the clock, store and client they use still exist.
    run.reset();
}

void RunFixture::plan(const std::string& gid, const std::string& time, int sended) {
    db.store().execute("UPDATE tbl_goods SET GSENDTIME = ?, GSENDED = ? WHERE GID = ?",
                       {time.empty() ? SqlValue() : SqlValue(time), sended, std::stoll(gid)});
    reloadAccounts();
}

void RunFixture::reloadAccounts() {
    for (const auto& account : SimulatedAccounts()) {
        // The simulated password serves only when the book has none yet, so a wrong password
        // loaded by a test survives a later plan().
        book.load(account.login, book.password(account.login).value_or(account.password), messenger);
    }
}

bool RunFixture::driveUntil(const std::function<bool()>& done) {
    return DriveClockUntil(clock, done, [this] { return run ? run->liveCount() : 0; });
}

std::vector<std::string> RunFixture::repostedIds() const {
    std::vector<std::string> ids;
    for (const auto& repost : market.reposts()) {
        ids.push_back(repost.offerId);
    }
    return ids;
}

std::vector<std::string> RunFixture::history() {
    // Rows still queued in the writer would be missing from the query, so they are written out
    // first.
    historyWriter.flush();
    std::vector<std::string> lines;
    for (const HistoryEntry& e : HistoryTable(db.store()).day("2026-12-16")) {
        lines.push_back(e.time.substr(11) + " " + e.userName + " " + e.gid + " " + e.title + " " +
                        e.plannedTime + " " + std::string(OutcomeWord(e.outcome)) + " " +
                        std::to_string(e.secondsLate) + " " + e.detail);
    }
    return lines;
}

int RunFixture::storedMark(const std::string& gid) {
    return static_cast<int>(
        db.store().query("SELECT GSENDED FROM tbl_goods WHERE GID = ?", {std::stoll(gid)})[0].integer(
            "GSENDED"));
}

bool RunFixture::memoryMark(const std::string& gid) {
    // The account is not known from the gid, so each is asked in turn. False also means that no
    // account has the offer.
    for (const auto& account : SimulatedAccounts()) {
        if (const auto offer = book.offer(account.login, gid)) {
            return offer->reposted;
        }
    }
    return false;
}

} // namespace vemto::test
