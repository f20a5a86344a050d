// The programs killed (SIGKILL) in the middle of their work, then started again: the database
// is whole, nothing stored before is lost, and the work goes on from where it stood.
#include "e2e/InstalledVemto.h"
#include "store/LocalStore.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace vemto {
namespace {

using namespace std::chrono_literals;
using test::FakeAccount;
using test::InstalledVemto;

constexpr int kBigShop = 20000;   // 40 list pages
constexpr int kHugeShop = 200000; // put into the database, never downloaded

std::vector<test::FakeOffer> Offers(int first, int count) {
    std::vector<test::FakeOffer> offers;
    const char* categories[] = {"杯子", "茶壶", "茶具", "碗"};
    for (int i = 0; i < count; ++i) {
        const int id = first + i;
        offers.push_back({std::to_string(id), "商品" + std::to_string(id), categories[id % 4], id % 7 == 0,
                          false, id % 3 != 0});
    }
    return offers;
}

struct StoredOffer {
    std::string title, category, time;
    std::int64_t reposted = 0;
    bool operator==(const StoredOffer&) const = default;
};
using StoredOffers = std::map<std::string, StoredOffer>; // by GID

// The database as a second program sees it: whole, and with these offers.
class StoredState {
public:
    explicit StoredState(const std::filesystem::path& database) : store_(LocalStore::open(database)) {}

    bool whole() { return store_->query("PRAGMA integrity_check")[0].text("integrity_check") == "ok"; }
    StoredOffers offers(const std::string& user) {
        StoredOffers offers;
        for (const auto row : store_->query(
                 "SELECT GID, GNAME, GTYPE, GSENDTIME, GSENDED FROM tbl_goods WHERE UNAME = ?", {user})) {
            offers[row.text("GID")] = {row.text("GNAME"), row.text("GTYPE"), row.text("GSENDTIME"),
                                       row.integer("GSENDED")};
        }
        return offers;
    }
    // Stores the offers as a download of the account would, in one transaction.
    void add(const std::string& user, const std::vector<test::FakeOffer>& offers) {
        store_->transaction([&] {
            for (const test::FakeOffer& offer : offers) {
                store_->execute("INSERT INTO tbl_goods (GID, GNAME, GTYPE, UNAME) VALUES (?, ?, ?, ?)",
                                {std::stoll(offer.id), offer.title, offer.category, user});
            }
        });
    }

private:
    std::unique_ptr<LocalStore> store_;
};

// GID -> planned time, from the offer lines that a command printed.
std::map<std::string, std::string> PrintedTimes(const std::string& out) {
    std::map<std::string, std::string> times;
    std::istringstream lines(out);
    for (std::string gid, title, time, rest; std::getline(lines, gid, '\t') &&
                                             std::getline(lines, title, '\t') &&
                                             std::getline(lines, time, '\t') && std::getline(lines, rest);) {
        times[gid] = time;
    }
    return times;
}

std::uintmax_t FileBytes(const std::filesystem::path& file) {
    std::error_code absent;
    const std::uintmax_t bytes = std::filesystem::file_size(file, absent);
    return absent ? 0 : bytes;
}

bool WaitUntil(const std::function<bool()>& reached, std::chrono::milliseconds timeout,
               std::chrono::milliseconds poll = 2ms) {
    const auto giveUp = std::chrono::steady_clock::now() + timeout;
    while (!reached()) {
        if (std::chrono::steady_clock::now() >= giveUp) {
            return false;
        }
        std::this_thread::sleep_for(poll);
    }
    return true;
}

// True while the write-ahead log ends in frames of a transaction not yet committed: the
// program is in the middle of writing. (A frame header holds the database size after a
// commit in its bytes 4-7, zero in the frames before.)
bool WritingUncommitted(const std::filesystem::path& database) {
    const std::string wal = database.string() + "-wal";
    const int fd = ::open(wal.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    unsigned char header[32];
    unsigned char frame[24];
    bool uncommitted = false;
    if (::pread(fd, header, sizeof header, 0) == sizeof header) {
        const long pageSize = (header[8] << 24) | (header[9] << 16) | (header[10] << 8) | header[11];
        const long frameSize = 24 + pageSize;
        const long frames = pageSize > 0 ? (::lseek(fd, 0, SEEK_END) - 32) / frameSize : 0;
        if (frames > 0 && ::pread(fd, frame, sizeof frame, 32 + (frames - 1) * frameSize) == sizeof frame) {
            uncommitted = (frame[4] | frame[5] | frame[6] | frame[7]) == 0;
        }
    }
    ::close(fd);
    return uncommitted;
}

class CrashSafety : public testing::Test {
protected:
    CrashSafety()
        : market({FakeAccount{"shop01", "p&ss#1", Offers(100001, kBigShop), {}},
                  FakeAccount{"shop02", "茶 pass", Offers(200001, 40), {}}}),
          vemto(market) {}

    test::Finished ok(const std::vector<std::string>& args, const std::string& input = {}) {
        test::Finished finished = vemto.cli(args, input);
        EXPECT_EQ(finished.status, 0) << args.front() << ": " << finished.err;
        return finished;
    }

    // Runs the command until reached() and kills it there; false when it ended before.
    bool killWhen(const std::vector<std::string>& args,
                  const std::function<bool(const test::ChildProcess&)>& reached,
                  std::chrono::milliseconds timeout = 120s) {
        const auto program = vemto.startCli(args);
        const bool hit =
            WaitUntil([&] { return reached(*program) || program->wait(0ms).has_value(); }, timeout) &&
            !program->wait(0ms).has_value();
        program->signal(SIGKILL);
        const auto status = program->wait(10s);
        EXPECT_TRUE(status.has_value());
        return hit && status == 128 + SIGKILL;
    }

    StoredOffers stored(const std::string& user) { return StoredState(vemto.database()).offers(user); }

    test::FakeMarketplace market;
    InstalledVemto vemto;
};

TEST_F(CrashSafety, AKilledDownloadLeavesTheStoredOffersAsTheyWere) {
    ok({"account", "add", "shop01"}, "p&ss#1\n");
    ok({"fetch", "shop01"});
    ok({"window", "add", "08:00:00", "18:00:00"});
    ok({"plan", "--even", "--user", "shop01"});
    StoredOffers planned = stored("shop01");
    ASSERT_EQ(planned.size(), static_cast<std::size_t>(kBigShop));

    struct Moment {
        const char* what;
        std::string fault;
        std::function<bool(const test::ChildProcess&)> reached;
        bool mayComplete;
    };
    const std::filesystem::path database = vemto.database();
    const std::vector<Moment> moments = {
        {"while a list page is slow to come",
         R"({"path":"/offer/manage.htm","query_contains":"begin_page=3","delay_ms":60000})",
         [](const test::ChildProcess& fetch) {
             return fetch.err().find("读取数据进度: 0/20000") != std::string::npos;
         },
         false},
        {"while the offers are being written", "",
         [&](const test::ChildProcess&) { return WritingUncommitted(database); }, true},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.what);
        market.clearFaults();
        if (!moment.fault.empty()) {
            market.setFault(moment.fault);
        }
        // The writing takes a few tens of milliseconds; on a busy machine the watch may miss it
        // and the download completes. Then plan again and try once more.
        bool killedThere = false;
        for (int attempt = 0; attempt < 5 && !killedThere; ++attempt) {
            killedThere = killWhen({"fetch", "shop01"}, moment.reached);
            if (!killedThere) {
                ok({"plan", "--even", "--user", "shop01"});
                planned = stored("shop01");
            }
        }
        ASSERT_TRUE(killedThere) << "the download ended before the moment came, five times";

        StoredState after(vemto.database());
        EXPECT_TRUE(after.whole());
        const StoredOffers offers = after.offers("shop01");
        // A kill while the last frames of the commit go out may come just after it: then the
        // download is complete, which is as good. Never anything in between.
        const bool completed =
            offers.size() == planned.size() &&
            std::all_of(offers.begin(), offers.end(), [](const auto& o) { return o.second.time.empty(); });
        EXPECT_TRUE(offers == planned || (moment.mayComplete && completed))
            << "every offer with its planned time is still there";
    }

    // Started again, the download completes.
    market.clearFaults();
    ok({"fetch", "shop01"});
    const StoredOffers fetched = stored("shop01");
    EXPECT_EQ(fetched.size(), static_cast<std::size_t>(kBigShop));
    EXPECT_TRUE(StoredState(vemto.database()).whole());
}

TEST_F(CrashSafety, AKilledPlanLeavesEveryOfferWithItsOldTimeOrEveryOneWithItsNewTime) {
    ok({"account", "add", "shop01"}, "p&ss#1\n");
    // Put in directly: a download of this many would take minutes.
    StoredState(vemto.database()).add("shop01", Offers(1000001, kHugeShop));
    ok({"window", "add", "08:00:00", "18:00:00"});
    ok({"rules", "set", "5", "7"});
    ok({"plan", "--rules", "--user", "shop01"});
    StoredOffers byRules = stored("shop01");
    ASSERT_EQ(byRules.size(), static_cast<std::size_t>(kHugeShop));

    // The plan's new times go to the write-ahead log as they are written. Once the log has grown
    // by a megabyte the plan is being written and, if it is written in one transaction, not yet
    // committed; were it written piece by piece, part of it would already be there.
    const std::filesystem::path database = vemto.database();
    bool killedThere = false;
    for (int attempt = 0; attempt < 5 && !killedThere; ++attempt) {
        const std::uintmax_t walBefore = FileBytes(database.string() + "-wal");
        killedThere = killWhen({"plan", "--even", "--user", "shop01"}, [&](const test::ChildProcess&) {
            return FileBytes(database.string() + "-wal") > walBefore + (1u << 20);
        });
        if (!killedThere) { // the plan ended before the watch saw it write: back to the old plan
            ok({"plan", "--rules", "--user", "shop01"});
            byRules = stored("shop01");
        }
    }
    if (!killedThere) {
        GTEST_SKIP() << "the plan ended before the watch saw its write-ahead log grow, five times";
    }
    StoredState after(database);
    EXPECT_TRUE(after.whole());
    const StoredOffers killed = after.offers("shop01");

    // Started again, the plan completes: every offer has the time the plan printed for it.
    const std::map<std::string, std::string> printed =
        PrintedTimes(ok({"plan", "--even", "--user", "shop01"}).out);
    const StoredOffers even = stored("shop01");
    ASSERT_EQ(even.size(), byRules.size());
    ASSERT_EQ(printed.size(), even.size());
    for (const auto& [gid, offer] : even) {
        ASSERT_EQ(offer.time, printed.at(gid)) << gid;
    }
    ASSERT_NE(even, byRules);
    ASSERT_EQ(killed.size(), even.size());
    std::size_t old = 0, fresh = 0;
    for (const auto& [gid, offer] : killed) {
        old += offer == byRules.at(gid);
        fresh += offer == even.at(gid);
    }
    EXPECT_TRUE(killed == byRules || killed == even)
        << "after the kill " << old << " offers have their old time and " << fresh << " their new one, of "
        << killed.size();
}

TEST_F(CrashSafety, AKilledRunGoesOnWithTheOffersNotYetReposted) {
    const long toMidnight = test::SecondsToMidnight(std::chrono::system_clock::now());
    if (toMidnight < 300 || toMidnight > 86400 - 60) {
        GTEST_SKIP() << "the runs would meet the daily reset";
    }
    ok({"account", "add", "shop02"}, "茶 pass\n");
    ok({"fetch", "shop02"});
    // Every offer planned for the first seconds of the day: all are caught up, back to back (a
    // second apart).
    ok({"window", "add", "00:00:01", "00:00:05"});
    ok({"plan", "--even", "--user", "shop02"});

    std::set<std::string> reportedBeforeKill;
    ASSERT_TRUE(killWhen({"run", "--once", "--catch-up-pace", "0"}, [&](const test::ChildProcess& run) {
        const std::string out = run.out();
        std::size_t lines = 0;
        for (std::size_t at = out.find("\treposted\t"); at != std::string::npos;
             at = out.find("\treposted\t", at + 1)) {
            ++lines;
        }
        return lines >= 10;
    }));
    StoredState killed(vemto.database());
    EXPECT_TRUE(killed.whole());
    const StoredOffers afterKill = killed.offers("shop02");
    ASSERT_EQ(afterKill.size(), 40u);
    std::set<std::string> markedBeforeRestart;
    for (const auto& [gid, offer] : afterKill) {
        if (offer.reposted) {
            markedBeforeRestart.insert(gid);
        }
    }
    EXPECT_GE(markedBeforeRestart.size(), 10u) << "each offer reported reposted is marked";
    EXPECT_LT(markedBeforeRestart.size(), 40u);

    // Started again, the run reposts exactly the offers not marked yet.
    const test::Finished rerun = ok({"run", "--once", "--catch-up-pace", "0"});
    std::set<std::string> rerunReposted;
    std::istringstream lines(rerun.out);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find("\treposted\t");
        if (at != std::string::npos) {
            const std::size_t gidStart = at + 10;
            rerunReposted.insert(line.substr(gidStart, line.find('\t', gidStart) - gidStart));
        }
    }
    // Each offer not marked is sent by the second run, but for the one whose request was in flight
    // at the kill: it counts as reposted without a second send.
    std::size_t inFlight = 0;
    for (const auto& [gid, offer] : afterKill) {
        if (markedBeforeRestart.contains(gid)) {
            EXPECT_FALSE(rerunReposted.contains(gid)) << gid;
        } else {
            inFlight += !rerunReposted.contains(gid);
        }
    }
    EXPECT_LE(inFlight, 1u);
    for (const auto& [gid, offer] : stored("shop02")) {
        EXPECT_EQ(offer.reposted, 1) << gid;
    }

    // The marketplace got every offer (the one in flight at the kill unless the kill came before its
    // request left), and none twice.
    std::map<std::string, int> requests;
    for (const auto& repost : market.reposts()) {
        ++requests[repost.offerId];
    }
    EXPECT_GE(requests.size(), 39u);
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.second > 1; }), 0);
}

} // namespace
} // namespace vemto
