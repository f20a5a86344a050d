/*
 * Checks a book that holds accounts and offers in memory beside the store. A change must reach the
 * store and memory before the listener hears of it, and a change the store refuses must reach none
 * of them. The fixture stores two accounts, loads them and empties the event log, so that a test
 * sees only its own events. Tables of changes, refusals and searches feed parameterized tests that
 * compare a reading of the store with one of the book. The rest covers loading, days and marks,
 * the ways a plan is written, and threads working at once.
 */
#include "store/OfferBook.h"

#include "model/RepostUrl.h"
#include "store/OfferTable.h"
#include "store/UserTable.h"
#include "support/ManualClock.h"
#include "support/RecordingMessenger.h"
#include "support/TestDatabase.h"
#include "support/TestPlatform.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace vemto {
namespace {

// Each event as a line, followed by what seen() reads at that moment when it is set.
class EventLog : public OfferBookEvents {
public:
    // The account comes before the identifier in the line, the reverse of the parameters, so that
    // count("reposted bob") can count one account's reposts by prefix.
    void offerReposted(const std::string& gid, const std::string& userName) override {
        add("reposted " + userName + " " + gid);
    }
    void repostedMarksCleared() override { add("marks cleared"); }
    // Logs the number of times in the plan, including those for offers that nobody has.
    void plannedTimesApplied(const Plan& plan, bool everyAccount) override {
        add("planned " + std::to_string(plan.size()) + (everyAccount ? " of every account" : ""));
    }
    void offersReplaced(const std::string& userName) override { add("replaced " + userName); }
    void accountLoaded(const std::string& userName) override { add("loaded " + userName); }
    void accountCreated(const std::string& userName) override { add("added " + userName); }
    void accountRemoved(const std::string& userName) override { add("deleted " + userName); }
    void offersCleared(const std::string& userName) override { add("offers cleared " + userName); }

    // Returns a copy made under the lock, since other threads may still be adding lines.
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }
    std::size_t count(std::string_view prefix) const {
        std::lock_guard lock(mutex_);
        return static_cast<std::size_t>(std::count_if(
            lines_.begin(), lines_.end(), [&](const std::string& line) { return line.starts_with(prefix); }));
    }

    // Optional reading of the state, called while an event is being delivered, in the thread that
    // delivers it. What it returns is therefore what a listener could read at that moment.
    // BookChange lets it query both the store and the book.
    std::function<std::string()> seen;

private:
    void add(std::string line) {
        // Runs before the lock is taken: a reading that itself called lines() or count() would
        // otherwise wait for a mutex its own thread holds.
        if (seen) {
            line += " | " + seen();
        }
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }

    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// An offer as a download lists it, with the planned time and the mark left at their defaults. The
// account is fixed, so such lists are meant for alice only.
OfferRecord Downloaded(const std::string& gid, const std::string& title, const std::string& category) {
    OfferRecord offer;
    offer.gid = gid;
    offer.gname = title;
    offer.gtype = category;
    offer.uname = "alice";
    return offer;
}

// Column v of the first row of sql, or "none".
std::string StoredText(LocalStore& store, const std::string& sql) {
    // "none" means no row at all. An aggregate such as group_concat gives one row even over
    // nothing, with a NULL that reads as empty text, not as "none".
    const auto rows = store.query(sql);
    return rows.empty() ? "none" : rows[0].text("v");
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) {
        joined += (joined.empty() ? "" : ",") + text;
    }
    return joined;
}

std::vector<std::string> Gids(const std::vector<OfferRecord>& offers) {
    std::vector<std::string> gids;
    for (const OfferRecord& offer : offers) {
        gids.push_back(offer.gid);
    }
    return gids;
}

// alice (101 planned and reposted, 102) and bob (201 planned), both stored and loaded.
class OfferBookTest : public testing::Test {
protected:
    OfferBookTest() {
        db.addOffer("101", "保温杯", "杯子", "alice", "07:00:00", 1);
        db.addOffer("102", "茶壶", "壶", "alice");
        db.addOffer("201", "玻璃杯", "杯子", "bob", "08:00:00");
        UserTable(db.store()).insert(db.vault(), "alice", "pa");
        UserTable(db.store()).insert(db.vault(), "bob", "pb");
        // Puts the stored marks on 2026-12-16. Tests that begin a new day therefore use the 17th,
        // and those that ask for a mark of today name the 16th. The book member was constructed
        // before this body ran, when none of these rows existed.
        db.store().execute("INSERT INTO tbl_ltime (ltime) VALUES ('2026-12-16 09:00:00')");
        book.load("alice", "pa", messenger);
        book.load("bob", "pb", messenger);
        // Loading is itself an event; without this every test would find two "loaded" lines first.
        events.clear();
    }

    std::string aliceGids() const {
        const auto alice = book.account("alice");
        return alice ? Joined(Gids(alice->offers)) : "none";
    }
    // Ordered by rowid, so that the text can be compared directly with the one aliceGids() builds
    // from memory.
    std::string storedAliceGids() {
        std::vector<std::string> gids;
        for (const auto row :
             db.store().query("SELECT GID FROM tbl_goods WHERE UNAME = 'alice' ORDER BY rowid")) {
            gids.push_back(row.text("GID"));
        }
        return Joined(gids);
    }

    test::TestDatabase db;
    test::RecordingMessenger messenger;
    EventLog events;
    // Built from db and events, so it must be declared after them: members are constructed in this
    // order and destroyed in the reverse one.
    OfferBook book{db.store(), events};
};

// --- Loading

TEST_F(OfferBookTest, LoadReadsEveryFieldOfTheStoredOffers) {
    db.addOffer("42", "保温杯  一口价", "杯子", "carol", "08:00:00", 2);
    db.addOffer("43", "茶壶", "杯子", "carol");
    const std::size_t position = book.load("carol", "pc", messenger);
    // alice and bob hold positions 0 and 1, so the next account gets 2.
    EXPECT_EQ(position, 2u);
    EXPECT_EQ(events.lines(), std::vector<std::string>{"loaded carol"});

    const Account account = book.accountAt(position);
    EXPECT_EQ(account.password, "pc");
    EXPECT_EQ(account.categories, std::vector<std::string>{"杯子"}) << "a shared category is listed once";
    ASSERT_EQ(account.offers.size(), 2u);
    const OfferRecord& fixed = account.offers[0];
    EXPECT_EQ(fixed.gid, "42");
    EXPECT_EQ(fixed.gname, "保温杯  一口价");
    EXPECT_TRUE(fixed.fixedPrice);
    EXPECT_EQ(fixed.repostUrl(), BuildRepostUrl("42", true));
    EXPECT_EQ(fixed.sendTime, "08:00:00");
    EXPECT_TRUE(fixed.reposted) << "GSENDED 2 counts as reposted";
    EXPECT_EQ(fixed.uname, "carol");
    const OfferRecord& direct = account.offers[1];
    EXPECT_FALSE(direct.fixedPrice);
    EXPECT_EQ(direct.sendTime, "") << "NULL planned time reads as empty";
    EXPECT_FALSE(direct.reposted);

    // dave has neither offers nor a row in tbl_user; name and password come from the arguments,
    // and the account still gets its position.
    EXPECT_EQ(book.load("dave", "pd", messenger), 3u);
    EXPECT_TRUE(book.accountAt(3).offers.empty()) << "an account without rows gets nothing";
    EXPECT_TRUE(messenger.messages().empty());
}

TEST_F(OfferBookTest, TheFormIsTheDownloadsSuffixNotTheWordAnywhereInTheTitle) {
    const std::pair<const char*, bool> titles[] = {
        {"保温杯  一口价", true},      // the download's suffix
        {"玻璃杯 一口价 特价", false}, // the seller's own word
        {"一口价玻璃杯", false},
        {"玻璃杯 一口价", false}, // one space: typed by the seller
    };
    for (std::size_t i = 0; i < std::size(titles); ++i) {
        db.addOffer(std::to_string(i), titles[i].first, "杯子", "carol");
    }
    const Account account = book.accountAt(book.load("carol", "pc", messenger));
    ASSERT_EQ(account.offers.size(), std::size(titles));
    for (std::size_t i = 0; i < std::size(titles); ++i) {
        EXPECT_EQ(account.offers[i].fixedPrice, titles[i].second) << titles[i].first;
    }
}

TEST_F(OfferBookTest, LoadingAgainReadsTheStoreInPlace) {
    // Deleted directly in the store, so the book cannot know of it before it loads again.
    db.store().execute("DELETE FROM tbl_goods WHERE GID = 101");
    // An account already held is replaced at its position, here 0, not appended. The password is
    // the one passed in, although tbl_user still holds the old one.
    EXPECT_EQ(book.load("alice", "new", messenger), 0u);
    EXPECT_EQ(book.accountCount(), 2u);
    EXPECT_EQ(aliceGids(), "102");
    EXPECT_FALSE(book.offer("alice", "101")) << "the lookup follows the new offers";
    EXPECT_EQ(book.password("alice"), "new");
}

TEST_F(OfferBookTest, AStoreErrorWhileLoadingIsShownAndTheOffersInMemoryStay) {
    db.store().execute("DROP TABLE tbl_goods");
    // A failed load still returns the account's position; only the messenger tells that reading
    // went wrong.
    EXPECT_EQ(book.load("alice", "pa", messenger), 0u);
    EXPECT_EQ(messenger.texts(), (std::vector<std::string>{"Database error: no such table: tbl_goods"}));
    EXPECT_EQ(aliceGids(), "101,102") << "nothing was read, so nothing is replaced";
    EXPECT_EQ(book.account("alice")->categories, (std::vector<std::string>{"杯子", "壶"}));
}

// --- Every change: the store first, then memory, then the view

struct Change {
    // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // Gets the database as well, because adding an account needs its vault.
    std::function<void(OfferBook&, test::TestDatabase&)> make;
    // The single line the log must hold afterwards; a second event makes the comparison fail.
    std::string event;
    // What the store and memory hold of the change, in the same words: once it is made, both
    // read shown.
    std::function<std::string(LocalStore&)> stored;
    std::function<std::string(const OfferBook&)> held;
    std::string shown;
};

// GoogleTest finds this overload through the argument's namespace and uses it to print the
// parameter; without it a failure would show the object's bytes.
void PrintTo(const Change& change, std::ostream* out) {
    *out << change.name;
}

std::string Flag(bool on) {
    return on ? "1" : "0";
}

// Against alice's stored 101 and 102 this list drops one offer, keeps one and adds one.
const std::vector<OfferRecord> kNewOffers{Downloaded("102", "茶壶", "壶"), Downloaded("103", "新杯", "杯子")};

// The rows are chosen so that the change has something to do: 102 starts without mark and time,
// while 101 is the only marked offer, so the sum of the marks falls from 1 to 0 on a new day.
const Change kChanges[] = {
    {"MarkReposted", [](OfferBook& book, auto&) { book.markReposted("alice", "102"); }, "reposted alice 102",
     [](LocalStore& s) { return StoredText(s, "SELECT GSENDED AS v FROM tbl_goods WHERE GID = 102"); },
     [](const OfferBook& b) { return Flag(b.offer("alice", "102")->reposted); }, "1"},
    {"ApplyPlan",
     [](OfferBook& book, auto&) {
         // The false says that the plan is not for every account, which leaves those words out of
         // the event.
         book.applyPlan({{"102", "alice", "09:30:00"}}, false);
     },
     "planned 1",
     [](LocalStore& s) { return StoredText(s, "SELECT GSENDTIME AS v FROM tbl_goods WHERE GID = 102"); },
     [](const OfferBook& b) { return b.offer("alice", "102")->sendTime.str(); }, "09:30:00"},
    {"ClearMarksOnANewDay",
     [](OfferBook& book, auto&) {
         // The stored last time is on the 16th and this one on the 17th, so a new day has begun
         // and the answer is true.
         EXPECT_TRUE(book.clearMarksOnANewDay(test::LocalTime(2026, 12, 17, 8, 0, 0)));
     },
     "marks cleared", [](LocalStore& s) { return StoredText(s, "SELECT SUM(GSENDED) AS v FROM tbl_goods"); },
     [](const OfferBook& b) { return Flag(b.offer("alice", "101")->reposted); }, "0"},
    {"BeginDay", [](OfferBook& book, auto&) { book.beginDay(test::LocalTime(2026, 12, 17, 0, 0, 1)); },
     "marks cleared", [](LocalStore& s) { return StoredText(s, "SELECT SUM(GSENDED) AS v FROM tbl_goods"); },
     [](const OfferBook& b) { return Flag(b.offer("alice", "101")->reposted); }, "0"},
    {"ReplaceOffers", [](OfferBook& book, auto&) { EXPECT_TRUE(book.replaceOffers("alice", kNewOffers)); },
     "replaced alice",
     [](LocalStore& s) {
         // group_concat puts commas between the identifiers as Joined does, so both sides give the
         // same text.
         return StoredText(s, "SELECT group_concat(GID) AS v FROM tbl_goods WHERE UNAME = 'alice'");
     },
     [](const OfferBook& b) { return Joined(Gids(b.account("alice")->offers)); }, "102,103"},
    {"ClearOffers", [](OfferBook& book, auto&) { book.clearOffers("alice"); }, "offers cleared alice",
     [](LocalStore& s) { return StoredText(s, "SELECT count(*) AS v FROM tbl_goods WHERE UNAME = 'alice'"); },
     [](const OfferBook& b) { return std::to_string(b.account("alice")->offers.size()); }, "0"},
    {"DeleteAccount", [](OfferBook& book, auto&) { book.deleteAccount("alice"); }, "deleted alice",
     [](LocalStore& s) {
         // Adds the account's row to its offers, 1 + 2 = 3 before the change; the sum is 0 only
         // when both are gone.
         return StoredText(s, "SELECT (SELECT count(*) FROM tbl_user WHERE username = 'alice') + "
                              "(SELECT count(*) FROM tbl_goods WHERE UNAME = 'alice') AS v");
     },
     [](const OfferBook& b) { return Flag(b.findAccount("alice").has_value()); }, "0"},
    {"AddAccount",
     [](OfferBook& book, test::TestDatabase& db) { book.addAccount(db.vault(), "carol", "pc"); },
     "added carol",
     [](LocalStore& s) {
         return StoredText(s, "SELECT count(*) AS v FROM tbl_user WHERE username = 'carol'");
     },
     [](const OfferBook& b) { return Flag(b.findAccount("carol").has_value()); }, "1"},
};

// Every parameter gets a fixture of its own, so no change builds on the one before it.
class BookChange : public OfferBookTest, public testing::WithParamInterface<Change> {};

TEST_P(BookChange, IsStoredAndHeldBeforeTheViewHearsOfIt) {
    const Change& change = GetParam();
    const auto state = [&] {
        return change.stored(db.store()) + " / " + change.held(book);
    };
    ASSERT_NE(state(), change.shown + " / " + change.shown) << "made already before the change";
    // From here on the state is read inside the event. A book that told its listener before
    // updating the store or memory would log the old value.
    events.seen = state;
    change.make(book, db);
    EXPECT_EQ(events.lines(),
              std::vector<std::string>{change.event + " | " + change.shown + " / " + change.shown});
}

INSTANTIATE_TEST_SUITE_P(Changes, BookChange, testing::ValuesIn(kChanges),
                         [](const auto& info) { return info.param.name; });

// --- A store that refuses a change

struct Refusal {
    const char* name;
    // Holds the trigger's timing, table and optional condition; the test puts the name and the
    // body around it.
    const char* trigger; // the statement the store refuses
    std::function<void(OfferBook&, test::TestDatabase&)> make;
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

const Refusal kRefusals[] = {
    {"MarkReposted", "BEFORE UPDATE ON tbl_goods",
     [](OfferBook& book, auto&) {
         book.markReposted("alice", "102");
     }},
    {"ApplyPlan", "BEFORE UPDATE ON tbl_goods WHEN OLD.GID = 102",
     [](OfferBook& book, auto&) {
         // Only 102 is refused, so a time already written for 101 must be taken back as well.
         book.applyPlan({{"101", "alice", "09:00:00"}, {"102", "alice", "09:30:00"}}, false);
     }},
    {"ClearMarksOnANewDay", "BEFORE UPDATE ON tbl_goods",
     [](OfferBook& book, auto&) {
         book.clearMarksOnANewDay(test::LocalTime(2026, 12, 17, 8, 0, 0));
     }},
    {"BeginDay", "BEFORE UPDATE ON tbl_goods",
     [](OfferBook& book, auto&) {
         // The stored day is part of what is compared, so the day must not move on while its marks
         // could not be cleared.
         book.beginDay(test::LocalTime(2026, 12, 17, 0, 0, 1));
     }},
    {"ReplaceOffers", "BEFORE INSERT ON tbl_goods WHEN NEW.GID = 103",
     [](OfferBook& book, auto&) {
         // Only the second of the two new offers is refused, so whatever was done to the old list
         // and for 102 before that must be undone.
         book.replaceOffers("alice", kNewOffers);
     }},
    {"ClearOffers", "BEFORE DELETE ON tbl_goods",
     [](OfferBook& book, auto&) {
         book.clearOffers("alice");
     }},
    // The account's row goes first: the refusal of its offers must bring it back.
    {"DeleteAccount", "BEFORE DELETE ON tbl_goods",
     [](OfferBook& book, auto&) {
         book.deleteAccount("alice");
     }},
    {"AddAccount", "BEFORE INSERT ON tbl_user",
     [](OfferBook& book, test::TestDatabase& db) {
         book.addAccount(db.vault(), "carol", "pc");
     }},
};

class RefusedChange : public OfferBookTest, public testing::WithParamInterface<Refusal> {
protected:
    // Everything the book holds, and everything the store holds of the offers and accounts.
    std::string held() const {
        // A text instead of a structure: one comparison then covers the accounts, their categories
        // and each offer's time and mark, and a failure shows what differs.
        std::string text;
        for (std::size_t position = 0; position < book.accountCount(); ++position) {
            const Account account = book.accountAt(position);
            text += account.userName + ":" + Joined(account.categories) + ":";
            for (const OfferRecord& offer : account.offers) {
                text += offer.gid + "@" + offer.sendTime.str() + Flag(offer.reposted) + " ";
            }
        }
        return text;
    }
    std::string stored() {
        // IFNULL is needed because joining a NULL with || gives NULL, which group_concat skips: an
        // offer without a time would vanish from the text and its loss go unnoticed.
        return StoredText(db.store(),
                          "SELECT group_concat(GID || UNAME || IFNULL(GSENDTIME, '-') || GSENDED) AS v "
                          "FROM tbl_goods") +
               StoredText(db.store(), "SELECT group_concat(username) AS v FROM tbl_user") +
               StoredText(db.store(), "SELECT ltime AS v FROM tbl_ltime");
    }
};

TEST_P(RefusedChange, LeavesStoreMemoryAndViewAsTheyWere) {
    const std::string heldBefore = held();
    const std::string storedBefore = stored();
    // Created after the state was read, so that only the change itself meets it. RAISE(ABORT)
    // undoes just the statement that failed; earlier statements of the same transaction stay until
    // the whole transaction is rolled back, and that rollback is what this test is about.
    db.store().execute(std::string("CREATE TRIGGER refuse ") + GetParam().trigger +
                       " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    // Unlike a failed load, which goes to the messenger, a refused change reaches the caller as an
    // exception.
    EXPECT_THROW(GetParam().make(book, db), StoreError);
    EXPECT_EQ(held(), heldBefore);
    EXPECT_EQ(stored(), storedBefore);
    EXPECT_TRUE(events.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Changes, RefusedChange, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return info.param.name; });

// --- Lookups

TEST_F(OfferBookTest, LookupsFollowADownloadAndADeletion) {
    // Gives 102 a time before the download, whose own record of it has none.
    book.applyPlan({{"102", "alice", "10:00:00"}}, false);
    ASSERT_TRUE(book.replaceOffers("alice", kNewOffers));
    EXPECT_FALSE(book.offer("alice", "101"));
    EXPECT_EQ(book.offer("alice", "102")->sendTime, "10:00:00") << "an offer still listed keeps its time";
    EXPECT_EQ(book.offer("alice", "103")->gname, "新杯");
    // The order follows the new list: 102 brings 壶 first, then 103 brings 杯子; before the download
    // it was the other way round.
    EXPECT_EQ(book.account("alice")->categories, (std::vector<std::string>{"壶", "杯子"}));
    EXPECT_TRUE(book.markReposted("alice", "103"));
    EXPECT_TRUE(book.offer("alice", "103")->reposted);

    book.deleteAccount("alice");
    EXPECT_FALSE(book.findAccount("alice"));
    EXPECT_FALSE(book.offer("alice", "103"));
    // Position 0 is not given to anyone else: bob keeps 1, and alice added again further down gets
    // 2.
    EXPECT_TRUE(book.accountAt(0).isDeleted()) << "its record stays, empty";
    EXPECT_EQ(book.accountNames(), std::vector<std::string>{"bob"});
    EXPECT_FALSE(book.replaceOffers("alice", kNewOffers)) << "a download of a deleted account stores nothing";
    EXPECT_EQ(storedAliceGids(), "");
    events.clear();
    EXPECT_FALSE(book.markReposted("alice", "103"));
    EXPECT_TRUE(events.lines().empty()) << "no offer, nothing to tell";
    EXPECT_EQ(book.offer("bob", "201")->sendTime, "08:00:00");

    EXPECT_EQ(book.addAccount(db.vault(), "alice", "pa"), 2u) << "added again: a new record";
    EXPECT_EQ(book.findAccount("alice"), 2u);
    // Adding the account again does not bring back the offers of the deleted one.
    EXPECT_FALSE(book.offer("alice", "102"));
}

// A mark belongs to its day: whichever of the daily reset and a repost of the day that ends comes
// first, the day that begins starts without the mark.
TEST_F(OfferBookTest, ARepostOfTheDayThatEndedNeverMarksTheDayThatBegan) {
    const auto storedMark = [&] {
        return StoredText(db.store(), "SELECT GSENDED AS v FROM tbl_goods WHERE GID = 102");
    };
    // The answer after the reset: the mark is refused, nothing is told.
    book.beginDay(test::LocalTime(2026, 12, 17, 0, 0, 0));
    events.clear();
    // The last argument is the day the repost belongs to. The book has moved on to the 17th, so a
    // mark for the 16th comes too late.
    EXPECT_FALSE(book.markReposted("alice", "102", "2026-12-16"));
    EXPECT_EQ(storedMark(), "0");
    EXPECT_FALSE(book.offer("alice", "102")->reposted);
    EXPECT_TRUE(events.lines().empty());
    // The answer before the next reset: the reset clears it.
    EXPECT_TRUE(book.markReposted("alice", "102", "2026-12-17"));
    EXPECT_EQ(storedMark(), "1");
    book.beginDay(test::LocalTime(2026, 12, 18, 0, 0, 0));
    // The mark was accepted for the 17th, so it must not survive the step to the 18th.
    EXPECT_EQ(storedMark(), "0");
    EXPECT_FALSE(book.offer("alice", "102")->reposted);
}

// Another program's mark in the store counts before a send, and memory and the view take it.
TEST_F(OfferBookTest, AStoredMarkOfTodayIsTakenIntoMemoryOnce) {
    // Written past the book, so neither memory nor the log has it yet. The table takes the
    // identifier first and the account second, the reverse of the book's methods.
    OfferTable(db.store()).markReposted("102", "alice"); // as another program does
    EXPECT_FALSE(book.takeStoredMark("alice", "102", "2026-12-15")) << "a mark of another day";
    EXPECT_TRUE(book.takeStoredMark("alice", "102", "2026-12-16"));
    EXPECT_TRUE(book.offer("alice", "102")->reposted);
    // Still true, since the mark counts, but memory has it by now: the log below holds one event
    // for the two calls.
    EXPECT_TRUE(book.takeStoredMark("alice", "102", "2026-12-16"));
    EXPECT_EQ(events.lines(), (std::vector<std::string>{"reposted alice 102"}));
    // 201 is planned but carries no mark in the store, so there is nothing to take.
    EXPECT_FALSE(book.takeStoredMark("bob", "201", "2026-12-16"));
}

// The store holds an offer once per account: a list naming one twice is refused whole, and the
// account keeps what it had in store and memory.
TEST_F(OfferBookTest, AnOfferIsHeldOncePerAccount) {
    EXPECT_THROW(db.addOffer("102", "茶壶", "壶", "alice"), StoreError);
    std::vector<OfferRecord> twice = kNewOffers;
    // The list is now 102, 103, 102: its first two entries are valid on their own, and still none
    // of it may remain.
    twice.push_back(twice.front());
    EXPECT_THROW(book.replaceOffers("alice", twice), StoreError);
    EXPECT_EQ(storedAliceGids(), "101,102");
    EXPECT_EQ(Joined(Gids(book.account("alice")->offers)), "101,102");
    db.addOffer("102", "茶壶", "壶", "bob"); // another account's offer of that number is its own
    EXPECT_EQ(StoredText(db.store(), "SELECT count(*) AS v FROM tbl_goods WHERE GID = 102"), "2");
}

// --- The search, from memory as the store's query reads it

struct Search {
    const char* name;
    // The braces in kSearches give, in order, the account, the category, the text a title must
    // contain and the text it must not contain; an empty one sets no limit.
    OfferFilter filter;
};

void PrintTo(const Search& search, std::ostream* out) {
    *out << search.name;
}

// No expected offers are written here, because each search is answered by the store's query too. %
// and _ are wildcards in LIKE and would match nearly every title; taken literally, % is found only
// in 104 and _ only in 105.
const Search kSearches[] = {
    {"Everything", {}},
    {"Contains", {{}, {}, "杯", {}}},
    {"ContainsButNot", {{}, {}, "杯", "玻璃"}},
    {"LettersInEitherCase", {{}, {}, "abc", {}}},
    {"ExcludedLettersInEitherCase", {{}, {}, {}, "ABC"}},
    {"PercentIsLiteral", {{}, {}, "%", {}}},
    {"UnderscoreIsLiteral", {{}, {}, "_", {}}},
    {"BlanksTrimmed", {{}, {}, "  100 ", " \t"}},
    {"NoTitleContainsNothing", {{}, {}, "x", {}}},
    {"NoTitleExcludesNothing", {{}, {}, {}, "x"}},
    {"ChosenUser", {"bob", {}, "杯", {}}},
    {"ChosenCategory", {{}, "杯子", {}, {}}},
    {"UserAndCategory", {"alice", "杯子", {}, {}}},
    {"NoSuchUser", {"nobody", {}, {}, {}}},
};

class SearchInMemory : public OfferBookTest, public testing::WithParamInterface<Search> {};

TEST_P(SearchInMemory, FindsWhatTheStoresQueryFinds) {
    db.addOffer("103", "ABC保温杯 x", "杯子", "alice");
    db.addOffer("104", "100%纯棉 abc", "毛巾", "alice");
    db.addOffer("105", "A_B 杯", "杯子", "alice");
    db.addOffer("106", "", "礼品", "alice");
    db.addOffer("202", "Abc 100元", "礼品", "bob");
    // In SQL a comparison with NULL is neither true nor false, while a NULL read from the store is
    // an empty text. The two searches for x hold both sides to the same answer for this offer.
    db.store().execute("UPDATE tbl_goods SET GNAME = NULL WHERE GID = 106");
    // Stored account by account, as downloads store them: both orders agree.
    db.store().execute("CREATE TABLE ordered AS SELECT * FROM tbl_goods ORDER BY UNAME, rowid");
    // The rows were added with bob's 201 between alice's 102 and 103. The book lists one account
    // after the other, so the table is filled again in that order before the two lists are
    // compared.
    db.store().execute("DELETE FROM tbl_goods");
    db.store().execute("INSERT INTO tbl_goods SELECT * FROM ordered");
    book.load("alice", "pa", messenger);
    book.load("bob", "pb", messenger);

    std::vector<std::string> fromStore;
    OfferTable(db.store()).forEachFound(GetParam().filter, [&](OfferRecord&& offer) {
        fromStore.push_back(offer.gid);
    });
    const std::vector<OfferRecord> found = book.find(GetParam().filter);
    EXPECT_EQ(Gids(found), fromStore);
    for (const OfferRecord& offer : found) {
        const auto held = book.offer(offer.uname, offer.gid);
        ASSERT_TRUE(held);
        // Compares addresses, not texts: equal ones mean that both records point at the same
        // characters.
        EXPECT_EQ(offer.gname.data(), held->gname.data()) << "titles are shared, never copied";
    }
}

INSTANTIATE_TEST_SUITE_P(Filters, SearchInMemory, testing::ValuesIn(kSearches),
                         [](const auto& info) { return info.param.name; });

TEST_F(OfferBookTest, CategoryOffersAndEveryOfferComeInAccountOrder) {
    db.addOffer("103", "新杯", "杯子", "alice");
    // 103 was stored after bob's 201 but is expected before it: the account decides first, then
    // the order within it.
    book.load("alice", "pa", messenger);
    EXPECT_EQ(Gids(book.categoryOffers("杯子", std::nullopt)),
              (std::vector<std::string>{"101", "103", "201"}));
    EXPECT_EQ(Gids(book.categoryOffers("杯子", "bob")), std::vector<std::string>{"201"});
    EXPECT_EQ(Gids(book.everyOffer()), (std::vector<std::string>{"101", "102", "103", "201"}));
}

// --- Plans: a large one is written in one pass over the table, a small one offer by offer

class PlanApplication : public OfferBookTest, public testing::WithParamInterface<bool> {
protected:
    // With the parameter, plan is made large enough to be written in one pass by times for offers
    // that nobody has.
    Plan sized(Plan plan) {
        // Fills the plan up to exactly kPlanScannedFrom entries, the size from which it is written
        // in one pass. The added times follow the real ones and name an account that does not
        // exist, so they must change no offer.
        if (GetParam()) {
            for (std::size_t i = plan.size(); i < OfferTable::kPlanScannedFrom; ++i) {
                plan.push_back({std::to_string(900000 + i), "carol", "10:00:00"});
            }
        }
        return plan;
    }
    // The stored times, a slash, then the times held in memory, with "-" for an offer without one.
    // alice starts as "07:00:00 - / 07:00:00 - ".
    std::string times(const std::string& user) {
        std::string stored;
        for (const auto row : db.store().query(
                 "SELECT IFNULL(GSENDTIME, '-') AS v FROM tbl_goods WHERE UNAME = ? ORDER BY rowid",
                 {user})) {
            stored += row.text("v") + " ";
        }
        std::string held;
        // Kept in a variable because the loop runs over a member of it; taken straight from the
        // returned optional, the offers could be gone before the loop reads them.
        const Account account = book.account(user).value();
        for (const OfferRecord& offer : account.offers) {
            held += (offer.sendTime.empty() ? "-" : offer.sendTime.str()) + " ";
        }
        return stored + "/ " + held;
    }
};

TEST_P(PlanApplication, EachTimeReachesItsOfferOfItsAccountInStoreAndMemory) {
    db.addOffer("102", "壶 102", "壶", "bob", "07:00:00");
    book.load("bob", "pb", messenger);
    // The plan names 102 before 101, the reverse of the stored order, so a time matched by place
    // instead of identifier and account would land on the wrong offer.
    book.applyPlan(sized({{"102", "alice", "08:00:00"}, {"101", "alice", "09:30:00"}}), true);
    EXPECT_EQ(times("alice"), "09:30:00 08:00:00 / 09:30:00 08:00:00 ");
    EXPECT_EQ(times("bob"), "08:00:00 07:00:00 / 08:00:00 07:00:00 ") << "bob's offer 102 is another offer";
    EXPECT_EQ(events.lines().back(), "planned " +
                                         std::to_string(GetParam() ? OfferTable::kPlanScannedFrom : 2) +
                                         " of every account");
}

TEST_P(PlanApplication, AStoreErrorLeavesThePreviousPlanWhole) {
    // Refuses one of the two updates only. Written in one pass or offer by offer, a time already
    // set for 101 must go back to 07:00:00.
    db.store().execute(
        "CREATE TRIGGER refuse BEFORE UPDATE ON tbl_goods WHEN OLD.GID = 102 AND OLD.UNAME = 'alice' "
        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    EXPECT_THROW(book.applyPlan(sized({{"101", "alice", "08:00:00"}, {"102", "alice", "09:00:00"}}), false),
                 StoreError);
    EXPECT_EQ(times("alice"), "07:00:00 - / 07:00:00 - ");
    EXPECT_TRUE(events.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(SmallAndLarge, PlanApplication, testing::Bool(),
                         [](const auto& info) { return info.param ? "Scanned" : "OfferByOffer"; });

// --- Plans of listed rows: written by row, only where the time changes

class RowPlanApplication : public OfferBookTest {
protected:
    RowPlanApplication() {
        // Each updated row leaves its identifier in this table. SQLite fires an update trigger
        // even when the new value equals the old, so a needless write shows here too.
        db.store().execute("CREATE TABLE written (gid TEXT)");
        db.store().execute("CREATE TRIGGER count_writes AFTER UPDATE ON tbl_goods "
                           "BEGIN INSERT INTO written VALUES (NEW.GID); END");
    }
    // alice's offers as a plan's scope reads them: a plan without times, and their rows.
    void listAlice() {
        // The plan and the rows are filled in step: entry i of one belongs to entry i of the
        // other, and the book is given both.
        plan.clear();
        rows.rows.clear();
        OfferFilter alice;
        alice.userName = "alice";
        // The version comes from the same reading as the rows and is handed on together with them.
        rows.version = OfferTable(db.store()).forEachFoundRow(alice, [&](const OfferRow& offer) {
            plan.push_back({std::string(offer.gid), std::string(offer.userName), {}});
            rows.rows.push_back({offer.rowid, offer.plannedTime});
        });
    }
    // Stored times followed by held ones without a separator, so alice's two offers give four
    // entries.
    std::string aliceTimes() {
        std::string stored;
        for (const auto row : db.store().query(
                 "SELECT IFNULL(GSENDTIME, '-') AS v FROM tbl_goods WHERE UNAME = 'alice' ORDER BY rowid")) {
            stored += row.text("v") + " ";
        }
        const Account alice = book.account("alice").value();
        for (const OfferRecord& offer : alice.offers) {
            stored += offer.sendTime.empty() ? "- " : offer.sendTime.str() + " ";
        }
        return stored;
    }
    std::string written() { return StoredText(db.store(), "SELECT group_concat(gid) AS v FROM written"); }

    Plan plan;
    StoredRows rows;
};

TEST_F(RowPlanApplication, WritesOnlyTheRowsWhoseTimeChangesAndHoldsEveryTime) {
    for (int turn = 0; turn < 2; ++turn) { // the second plan finds every time in place
        listAlice();
        plan[0].time = "07:00:00"; // 101 keeps its time
        plan[1].time = "09:30:00";
        book.applyPlanToRows(plan, rows);
        // The table of writes is not emptied between the turns: had the second plan written 102
        // again, this would read "102,102".
        EXPECT_EQ(written(), "102");
        EXPECT_EQ(aliceTimes(), "07:00:00 09:30:00 07:00:00 09:30:00 ");
        EXPECT_EQ(StoredText(db.store(), "SELECT GSENDTIME AS v FROM tbl_goods WHERE UNAME = 'bob'"),
                  "08:00:00");
        // Two is the size of the plan, reported in the second turn as well, when no row is
        // written.
        EXPECT_EQ(events.lines().back(), "planned 2");
    }
}

TEST_F(RowPlanApplication, AStoreErrorOrRowsOfAnotherListLeaveThePreviousPlanWhole) {
    listAlice();
    plan[0].time = "08:00:00";
    plan[1].time = "09:00:00";
    const StoredTime last = rows.rows.back();
    // Leaves two times but only one row, which must be refused before anything is written. The row
    // is put back afterwards, so that the second failure comes from the trigger alone.
    rows.rows.pop_back();
    EXPECT_THROW(book.applyPlanToRows(plan, rows), StoreError) << "a row for every offer of the plan";
    rows.rows.push_back(last);
    db.store().execute("CREATE TRIGGER refuse BEFORE UPDATE ON tbl_goods WHEN OLD.GID = 102 "
                       "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    EXPECT_THROW(book.applyPlanToRows(plan, rows), StoreError);
    EXPECT_EQ(aliceTimes(), "07:00:00 - 07:00:00 - ");
    EXPECT_TRUE(events.lines().empty());
}

TEST_F(RowPlanApplication, AfterAnotherProgramsChangeEachTimeStillReachesItsOffer) {
    listAlice();
    plan[0].time = "08:00:00"; // 101
    plan[1].time = "09:30:00"; // 102
    {
        // Another program stores the offers anew, 102 first: the rows read hold other offers now.
        const auto other = LocalStore::open(db.file());
        // In the emptied table the rows are numbered from the start again. 102 now stands where
        // 101 stood, with the very time 101 had, and 101 stands where 102 stood, with none. Row
        // number and old time thus still fit the reading made before, and only the identifiers
        // give the change away.
        other->execute("DELETE FROM tbl_goods");
        other->execute("INSERT INTO tbl_goods (GID, GNAME, GTYPE, GSENDTIME, UNAME) VALUES "
                       "(102, '茶壶', '壶', '07:00:00', 'alice'), (101, '保温杯', '杯子', NULL, 'alice')");
    }
    book.applyPlanToRows(plan, rows);
    EXPECT_EQ(
        StoredText(db.store(), "SELECT group_concat(GID || ' ' || GSENDTIME, ', ') AS v FROM tbl_goods"),
        "102 09:30:00, 101 08:00:00");

    std::string printed;
    // The rows passed here are still those of the old reading, so this search too must go by the
    // identifiers in the plan.
    OfferTable(db.store()).forEachFoundAmong({}, plan, rows, [&](const OfferText& offer) {
        printed += std::string(offer.gid) + " " + std::string(offer.plannedTime) + "; ";
    });
    EXPECT_EQ(printed, "102 09:30:00; 101 08:00:00; ") << "found by identifier, not by the rows read";
}

// --- Threads

TEST_F(OfferBookTest, MarksFromManyThreadsAndDownloadsMeanwhileKeepStoreAndMemoryInStep) {
    constexpr int kThreads = 4;
    constexpr int kEach = 250;
    // One transaction for all 4 * 250 = 1000 offers, instead of a commit for each.
    db.store().transaction([&] { db.addManyOffers("bob", 300000, kThreads * kEach); });
    book.load("bob", "pb", messenger);
    // The downloads alternate between this list and kNewOffers, so after the first of them alice
    // holds either "103" or "102,103".
    const std::vector<OfferRecord> firstSet{Downloaded("103", "杯", "杯子")};
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Each thread marks its own range: thread 1 takes 300250 to 300499. Every offer is
                // marked exactly once, which is why the events can be counted at the end.
                book.markReposted("bob", std::to_string(300000 + t * kEach + i));
            }
        });
    }
    // The loop runs until it is asked to stop. Should an ASSERT below leave the test early, the
    // jthread's destructor makes that request and joins.
    std::jthread downloads([&](std::stop_token stop) {
        for (int round = 0; !stop.stop_requested(); ++round) {
            book.replaceOffers("alice", round % 2 == 0 ? firstSet : kNewOffers);
        }
    });
    // Meanwhile every reading sees whole states: the marks only grow, each download whole.
    std::size_t marked = 0;
    // Ends once a reading shows all 1000 marks. bob's own 201 is not marked, so it does not count.
    while (marked < kThreads * kEach) {
        std::size_t now = 0;
        for (const OfferRecord& offer : book.find({"bob", {}, {}, {}})) {
            now += offer.reposted ? 1 : 0;
        }
        // Nothing clears marks during this test, so a smaller number than before would mean a
        // reading of a half-made state.
        ASSERT_GE(now, marked);
        marked = now;
        const std::string alice = aliceGids();
        // "101,102" is allowed because the first download may not have happened yet.
        ASSERT_TRUE(alice == "103" || alice == "102,103" || alice == "101,102") << alice;
    }
    // Destroying the threads joins them. A mark can be read in memory before its event is logged,
    // so the events are complete only after this.
    threads.clear();
    downloads.request_stop();
    // Without waiting for the last download, one could fall between the two readings compared at
    // the end and make them differ.
    downloads.join();

    EXPECT_EQ(StoredText(db.store(), "SELECT SUM(GSENDED) AS v FROM tbl_goods WHERE UNAME = 'bob'"),
              std::to_string(kThreads * kEach));
    EXPECT_EQ(events.count("reposted bob"), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_EQ(aliceGids(), storedAliceGids());
}

TEST(RepostUrl, FormsFollowTheTitleRule) {
    test::SetEnvironment("VEMTO_MARKETPLACE_HOST", "127.0.0.1:8080");
    const std::string done =
        "http%3A%2F%2F127.0.0.1:8080%2Foffer%2Fmanage.htm%3Ftracelog%3Dmyali_menu_manageoffer";
    // The two forms also name their parameters differently: offer_id and done_url here, offerId
    // and doneUrl in the direct one.
    EXPECT_EQ(BuildRepostUrl("42", true),
              "http://127.0.0.1:8080/offer/deal_my_offer.htm?type=repost&offer_id=42&done_url=" + done);
    EXPECT_EQ(BuildRepostUrl("42", false),
              "http://127.0.0.1:8080/offer/deal_my_offer.htm?offerId=42&type=repost&actionFlag=repostDirectly"
              "&edit=&tracelog=decide_2_repost_directly&doneUrl=" +
                  done);
    EXPECT_EQ(BuildRepostUrl("1&x=#", false).find("1&x"), std::string::npos)
        << "identifier is percent-encoded";
    // A mismatch in an EXPECT does not end the test, so this line is still reached and later tests
    // do not inherit the host.
    test::UnsetEnvironment("VEMTO_MARKETPLACE_HOST");
}

} // namespace
} // namespace vemto
