// What the programs leave behind holds no secret, and outside texts stay data: a whole session
// of vemto-cli against the simulator, then every byte it wrote is searched.
#include "e2e/InstalledVemto.h"
#include "model/RepostUrl.h"
#include "store/LocalStore.h"
#include "support/TestFiles.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iconv.h>
#include <set>
#include <sstream>

namespace vemto {
namespace {

using test::FakeAccount;
using test::FakeOffer;
using test::InstalledVemto;
using test::Lines;
using test::ReadBytes;

// Both with every character that could change a query or an address.
const std::string kOddName = "o'neil&co";
const std::string kOddPassword = "p w%&#=?+中文'\"";
const std::string kPassword = "茶 pass";
const std::string kWrongPassword = "wrong&Password=1";
// An identifier is whatever the page holds between its markers.
const std::string kOddOfferId = "7&offerId=8#x";

std::string ToGbk(const std::string& utf8) {
    iconv_t convert = iconv_open("GBK", "UTF-8");
    std::string in = utf8;
    std::string out(in.size() * 2, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t fromLeft = in.size();
    std::size_t toLeft = out.size();
    iconv(convert, &from, &fromLeft, &to, &toLeft);
    iconv_close(convert);
    out.resize(out.size() - toLeft);
    return out;
}

// The offers that outside text could turn into SQL or into parts of an address (without
// blanks: the fetcher takes every blank out of a page).
std::vector<FakeOffer> OddOffers() {
    return {{"101", "';DROP/**/TABLE/**/users;--", "a'b", false, false, true},
            {"102", "100%\"纯棉\"'T'恤", "50%_off", true, false, true},
            {"103", "under_score", "a'b", false, false, false},
            {"104", "plain", "\"q\"OR1=1", false, false, true},
            {kOddOfferId, "odd\\id", "a'b", false, false, true}};
}

class Secrets : public testing::Test {
protected:
    Secrets()
        : market({FakeAccount{kOddName, kOddPassword, OddOffers(), {}},
                  FakeAccount{"shop02", kPassword, {{"201", "杯", "杯子"}, {"202", "壶", "茶壶"}}, {}}}),
          vemto(market) {}

    test::Finished ok(const std::vector<std::string>& args, const std::string& input = {}) {
        test::Finished finished = vemto.cli(args, input);
        EXPECT_EQ(finished.status, 0) << args.front() << ": " << finished.err;
        return finished;
    }
    std::vector<std::string> gids(const std::vector<std::string>& filters) {
        std::vector<std::string> args{"offers"};
        args.insert(args.end(), filters.begin(), filters.end());
        std::vector<std::string> found;
        for (const std::string& line : Lines(ok(args).out)) {
            found.push_back(line.substr(0, line.find('\t')));
        }
        return found;
    }

    test::FakeMarketplace market;
    InstalledVemto vemto;
};

TEST_F(Secrets, OutsideTextsStayDataInQueriesAndAddresses) {
    ok({"account", "add", kOddName}, kOddPassword + "\n"); // signed in: the query carried both intact
    ok({"fetch", kOddName});

    // Stored as they came, and searched literally.
    const auto store = LocalStore::open(vemto.database());
    const auto rows = store->query("SELECT GID, GNAME, GTYPE FROM tbl_goods ORDER BY rowid");
    ASSERT_EQ(rows.size(), OddOffers().size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].text("GID"), OddOffers()[i].id);
        EXPECT_EQ(rows[i].text("GNAME"),
                  OddOffers()[i].title + (OddOffers()[i].fixedPrice ? "  一口价" : ""));
        EXPECT_EQ(rows[i].text("GTYPE"), OddOffers()[i].category);
    }
    struct Search {
        std::vector<std::string> filters;
        std::vector<std::string> found;
    };
    const std::vector<Search> searches = {
        {{"--contains", "%"}, {"102"}},
        {{"--contains", "_"}, {"103"}},
        {{"--contains", "';DROP"}, {"101"}},
        {{"--excludes", "%"}, {"101", "103", "104", kOddOfferId}},
        {{"--category", "a'b"}, {"101", "103", kOddOfferId}},
        {{"--category", "\"q\"OR1=1"}, {"104"}},
        {{"--category", "50%"}, {}},
    };
    for (const Search& search : searches) {
        EXPECT_EQ(gids(search.filters), search.found) << search.filters.back();
    }

    // The identifier reaches the marketplace as one value of the repost address.
    const test::Finished reposted = ok({"repost", kOddOfferId, "101"});
    std::set<std::string> received;
    for (const auto& repost : market.reposts()) {
        received.insert(repost.offerId);
    }
    EXPECT_EQ(received, (std::set<std::string>{kOddOfferId, "101"}));
    EXPECT_EQ(store->query("SELECT COUNT(*) AS n FROM tbl_goods")[0].integer("n"), 5);
}

TEST_F(Secrets, NoPasswordCookieOrSignInAddressInAnythingWritten) {
    const long toMidnight = test::SecondsToMidnight(std::chrono::system_clock::now());
    if (toMidnight < 300 || toMidnight > 86400 - 60) {
        GTEST_SKIP() << "the run would meet the daily reset";
    }
    EXPECT_EQ(vemto.cli({"account", "add", kOddName}, kWrongPassword + "\n").status, 1);
    ok({"account", "add", kOddName}, kOddPassword + "\n");
    ok({"account", "add", "shop02"}, kPassword + "\n");
    ok({"fetch", kOddName});
    ok({"fetch", "shop02"});
    // Planned in the first seconds of the day: the run catches every offer up at once.
    ok({"window", "add", "00:00:01", "00:00:05"});
    ok({"plan", "--even", "--user", "shop02"});
    ok({"run", "--once"});
    ok({"repost", "101"});
    // A sign-in that fails on the way shows the fetcher's error, never the address.
    market.setFault(R"({"path":"/member/signin.htm","status":500})");
    EXPECT_EQ(vemto.cli({"repost", "102"}).status, 1);
    market.clearFaults();
    ok({"account", "delete", "shop02", "--yes"});
    ASSERT_EQ(market.reposts().size(), 3u);

    const auto store = LocalStore::open(vemto.database());
    for (const auto row : store->query("SELECT password FROM tbl_user")) {
        EXPECT_TRUE(row.text("password").starts_with("v1:")) << "stored protected";
    }

    std::vector<std::string> secrets = {"sim_session", "LoginId=", "Password=", "signin.htm?"};
    for (const std::string& password : {kOddPassword, kPassword, kWrongPassword}) {
        secrets.push_back(password);
        secrets.push_back(ToGbk(password));
        secrets.push_back(PercentEncode(ToGbk(password)));
    }
    std::size_t filesRead = 0;
    std::vector<std::filesystem::path> written{market.logFile()};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(vemto.folder())) {
        if (entry.is_regular_file() && !vemto.placedByTheTest(entry.path())) {
            written.push_back(entry.path());
        }
    }
    for (const std::filesystem::path& file : written) {
        const std::string bytes = ReadBytes(file);
        ++filesRead;
        for (const std::string& secret : secrets) {
            EXPECT_EQ(bytes.find(secret), std::string::npos) << file << " holds " << secret;
        }
    }
    EXPECT_GT(filesRead, 20u) << "the database, its log, the key file, every output";
}

} // namespace
} // namespace vemto
