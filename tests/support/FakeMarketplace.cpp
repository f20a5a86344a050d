/*
 * Drives the marketplace simulator from a test. The constructor writes the accounts to a fixture
 * file, starts the simulator on it and learns the address from the first line of its output. After
 * that everything goes over HTTP to paths under /__sim/: send() carries the changes, while the
 * reading methods fetch a list with one JSON object per line and turn it into structs. The
 * recorded state stays in the simulator, so each reading call asks for it again, and a failed
 * request throws.
 */
#include "support/FakeMarketplace.h"

#include "support/TestPlatform.h"

#include <cstdio>
#include <fstream>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#ifndef VEMTO_FAKE_MARKETPLACE_PATH
#error "VEMTO_FAKE_MARKETPLACE_PATH must name the simulator program"
#endif

namespace vemto::test {

// Sets both spellings, because clients differ in which one they read. The change holds for the
// whole test process, not just for one simulator.
void KeepLoopbackOffProxy() {
    SetEnvironment("no_proxy", "127.0.0.1,localhost");
    SetEnvironment("NO_PROXY", "127.0.0.1,localhost");
}

FakeMarketplace::FakeMarketplace(const std::vector<FakeAccount>& accounts) : logFile_(dir_ / "reposts.log") {
    KeepLoopbackOffProxy();
    // The temporary stream is closed at the end of this statement, so the fixture is completely
    // written before start() hands its path to the simulator.
    std::ofstream(dir_ / "fixture.json") << FixtureJson(accounts);
    start();
}

// Members go in reverse order of declaration: process_ is stopped before dir_, which holds the
// simulator's fixture and log, is destroyed.
FakeMarketplace::~FakeMarketplace() = default;

void FakeMarketplace::start() {
    // Port 0 lets the system pick a free port, so simulators running side by side do not collide.
    process_ = std::make_unique<ChildProgram>(VEMTO_FAKE_MARKETPLACE_PATH,
                                              std::vector<std::string>{"--port", "0", "--data",
                                                                       (dir_ / "fixture.json").string(),
                                                                       "--log", logFile_.string()});
    const std::string line = process_->readLine(); // "listening on 127.0.0.1:PORT"
    const std::string prefix = "listening on ";
    if (line.rfind(prefix, 0) != 0) {
        throw std::runtime_error("unexpected first line from the marketplace simulator: " + line);
    }
    host_ = line.substr(prefix.size());
    port_ = std::stoi(host_.substr(host_.rfind(':') + 1));
}

std::string FakeMarketplace::url(std::string_view pathAndQuery) const {
    return "http://" + host_ + std::string(pathAndQuery);
}

void FakeMarketplace::useAsMarketplace() const {
    SetEnvironment("VEMTO_MARKETPLACE_HOST", host_);
}

void FakeMarketplace::send(const std::string& method, const std::string& path,
                           const std::string& body) const {
    httplib::Client client("127.0.0.1", port_);
    // A method other than POST and DELETE is sent as GET, and only POST carries the body.
    httplib::Result result = method == "POST"     ? client.Post(path.c_str(), body, "application/json")
                             : method == "DELETE" ? client.Delete(path.c_str())
                                                  : client.Get(path.c_str());
    // An empty result means that no answer came at all; only an answer with another status than
    // 200 has a body to add to the message.
    if (!result || result->status != 200) {
        throw std::runtime_error("marketplace simulator: " + method + " " + path + " failed" +
                                 (result ? ": " + result->body : std::string()));
    }
}

std::vector<RecordedRepost> FakeMarketplace::reposts() const {
    httplib::Client client("127.0.0.1", port_);
    const httplib::Result result = client.Get("/__sim/reposts");
    if (!result || result->status != 200) {
        throw std::runtime_error("marketplace simulator: cannot read the reposts");
    }
    std::vector<RecordedRepost> reposts;
    std::size_t start = 0;
    const std::string& body = result->body;
    while (start < body.size()) {
        const std::size_t end = body.find('\n', start);
        // Without a final line end, end is npos and the length far too large; substr() cuts it to
        // what is left, and start then moves to the end of the body. An empty body gives an empty
        // list.
        const auto line = nlohmann::json::parse(body.substr(start, end - start));
        reposts.push_back({line.at("time_ms").get<std::int64_t>(), line.at("offer_id").get<std::string>(),
                           line.at("form").get<std::string>(), line.at("account").get<std::string>()});
        start = end == std::string::npos ? body.size() : end + 1;
    }
    return reposts;
}

std::vector<RecordedSignIn> FakeMarketplace::signIns() const {
    httplib::Client client("127.0.0.1", port_);
    const httplib::Result result = client.Get("/__sim/sign-ins");
    if (!result || result->status != 200) {
        throw std::runtime_error("marketplace simulator: cannot read the sign-ins");
    }
    std::vector<RecordedSignIn> signIns;
    std::size_t start = 0;
    const std::string& body = result->body;
    while (start < body.size()) {
        const std::size_t end = body.find('\n', start);
        const auto line = nlohmann::json::parse(body.substr(start, end - start));
        // at() throws when a field is missing, so a changed record format fails the test instead
        // of yielding default values.
        signIns.push_back({line.at("login").get<std::string>(), line.at("accepted").get<bool>()});
        start = end == std::string::npos ? body.size() : end + 1;
    }
    return signIns;
}

// Counts refused sign-ins as well as accepted ones, from a list fetched anew on each call.
int FakeMarketplace::signInCount(std::string_view login) const {
    int count = 0;
    for (const RecordedSignIn& signIn : signIns()) {
        count += signIn.login == login ? 1 : 0;
    }
    return count;
}

void FakeMarketplace::clearReposts() {
    send("DELETE", "/__sim/reposts");
}

void FakeMarketplace::setRobotSecret(const std::string& secret) {
    send("POST", "/__sim/robot", nlohmann::json{{"dingtalk_secret", secret}}.dump());
}

std::vector<RobotMessage> FakeMarketplace::robotMessages() const {
    httplib::Client client("127.0.0.1", port_);
    const httplib::Result result = client.Get("/__sim/robot-messages");
    if (!result || result->status != 200) {
        throw std::runtime_error("marketplace simulator: cannot read the robots' messages");
    }
    std::vector<RobotMessage> messages;
    std::istringstream lines(result->body);
    // getline() yields no extra empty line after a final line end, so parse() gets no empty text
    // from one.
    for (std::string line; std::getline(lines, line);) {
        const auto message = nlohmann::json::parse(line);
        messages.push_back({message.at("robot").get<std::string>(), message.at("token").get<std::string>(),
                            message.at("content").get<std::string>()});
    }
    return messages;
}

void FakeMarketplace::setFault(const std::string& faultJson) {
    send("POST", "/__sim/faults", faultJson);
}

namespace {

// t as an HTTP Date header, "Wed, 16 Dec 2026 00:01:30 GMT".
std::string HttpDate(TimePoint t) {
    using namespace std::chrono;
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Rounding down to the day gives the UTC date, and the rest is never negative, even before
    // 1970. For the example above, weekday 3 picks "Wed", month 12 picks index 11, "Dec", and the
    // rest is 90 s, printed as 00:01:30. Fractions of a second are dropped.
    const auto day = floor<days>(t);
    const year_month_day date{day};
    const hh_mm_ss time{floor<seconds>(t - day)};
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02u %s %d %02d:%02d:%02d GMT", kDays[weekday(day).c_encoding()],
                  static_cast<unsigned>(date.day()), kMonths[static_cast<unsigned>(date.month()) - 1],
                  static_cast<int>(date.year()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
    return text;
}

} // namespace

// The time travels as a fault for the path "/", through the same request as other faults; there is
// no separate call to take it back.
void FakeMarketplace::setServerTime(TimePoint t) {
    setFault(nlohmann::json{{"path", "/"}, {"date", HttpDate(t)}}.dump());
}

void FakeMarketplace::clearFaults() {
    send("DELETE", "/__sim/faults");
}

void FakeMarketplace::expireSessions() {
    send("POST", "/__sim/expire-sessions");
}

void FakeMarketplace::replaceOffers(const FakeAccount& account) {
    // Takes the single account out of a fixture made for it alone, so the request body has the
    // same form as an account in the fixture file, and a field added to FixtureJson() reaches
    // both.
    send("POST", "/__sim/offers", nlohmann::json::parse(FixtureJson({account}))["accounts"][0].dump());
}

std::string FakeMarketplace::FixtureJson(const std::vector<FakeAccount>& accounts) {
    nlohmann::json fixture;
    fixture["accounts"] = nlohmann::json::array();
    for (const FakeAccount& account : accounts) {
        nlohmann::json item{{"login", account.login}, {"password", account.password}};
        // Set before the loop so that an account without offers gets an empty array rather than no
        // "offers" field.
        item["offers"] = nlohmann::json::array();
        for (const FakeOffer& offer : account.offers) {
            item["offers"].push_back({{"id", offer.id},
                                      {"title", offer.title},
                                      {"category", offer.category},
                                      {"fixed_price", offer.fixedPrice},
                                      {"reposted_today", offer.repostedToday},
                                      {"linked", offer.linked}});
        }
        // Left out when not set. A test can state a count that differs from the list, such as 5
        // with only two offers.
        if (account.published) {
            item["published"] = *account.published;
        }
        fixture["accounts"].push_back(item);
    }
    return fixture.dump();
}

} // namespace vemto::test
