/*
 * Answers the marketplace's pages over HTTP, together with the /__sim/ addresses that steer and
 * inspect the simulator. Each request first passes applyFault, which may answer it outright or
 * leave a fault in the thread-local activeFault; the page handlers, sendPage and the Date handler
 * then read that fault on the same thread. Signing in stores a token in sessions_, and the later
 * pages find their account through it. Accounts are neither added nor removed after construction,
 * so pointers to them stay valid, but their offers can be replaced and are guarded by mutex_, as
 * are the sessions and the records.
 */
#include "MarketplaceSimulator.h"

#include "GbkText.h"
#include "Pages.h"

#include <cctype>
#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

namespace fakemarket {

namespace {

// The current time as an HTTP date, e.g. "Wed, 16 Dec 2026 08:00:00 GMT".
std::string HttpDateNow() {
    // The calendar of <chrono>: gmtime_r is POSIX only, and gmtime shares its result between threads.
    using namespace std::chrono;
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss time{now - day};
    std::tm utc{};
    // std::tm counts years from 1900 and months from 0, so December 2026 becomes 126 and 11. The
    // weekday's C encoding already has Sunday as 0, as tm_wday wants.
    utc.tm_year = static_cast<int>(date.year()) - 1900;
    utc.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    utc.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    utc.tm_wday = static_cast<int>(weekday{day}.c_encoding());
    utc.tm_hour = static_cast<int>(time.hours().count());
    utc.tm_min = static_cast<int>(time.minutes().count());
    utc.tm_sec = static_cast<int>(time.seconds().count());
    char text[64];
    // The day and month names follow the C locale setting; HTTP needs the English ones, so the
    // program must not switch LC_TIME to another language.
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}

constexpr const char* kSessionCookie = "sim_session";
constexpr const char* kPassParameter = "__sim_pass"; // marks the end of a redirect chain
constexpr const char* kHtml = "text/html; charset=GBK";

// The fault of the request being answered, for the page handlers on the same thread.
thread_local std::optional<Fault> activeFault;

// Returns the query as it was sent, still percent-encoded, so a fault's queryContains has to be
// written in that form.
std::string QueryOf(const httplib::Request& request) {
    const std::size_t mark = request.target.find('?');
    return mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
}

std::string NewToken() {
    // Requests run on several threads and share this one generator, which must not be advanced by
    // two at once.
    static std::mutex mutex;
    static std::mt19937_64 generator{std::random_device{}()};
    std::lock_guard lock(mutex);
    std::ostringstream token;
    token << std::hex << generator() << generator();
    return token.str();
}

// Walks the name=value pairs of a Cookie header and compares whole names. In "a=1; sim_session=ab"
// the first pair ends at 3, the separators are skipped to 5, and the second pair yields "ab".
// Without a match the result is empty.
std::string CookieValue(const std::string& header, const std::string& name) {
    std::size_t at = 0;
    while (at < header.size()) {
        while (at < header.size() && (header[at] == ' ' || header[at] == ';')) {
            ++at;
        }
        // For the last pair find returns npos, which min turns into the end of the header.
        const std::size_t end = std::min(header.find(';', at), header.size());
        const std::string pair = header.substr(at, end - at);
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos && pair.substr(0, equals) == name) {
            return pair.substr(equals + 1);
        }
        at = end;
    }
    return {};
}

int IntParameter(const httplib::Request& request, const char* name, int fallback) {
    if (!request.has_param(name)) {
        return fallback;
    }
    try {
        // stoi stops at the first character that is no digit, so "12x" gives 12. Text without a
        // leading number, or one too large for int, falls back; negative values are passed on.
        return std::stoi(request.get_param_value(name));
    } catch (const std::exception&) {
        return fallback;
    }
}

std::string PercentEncoded(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are read as unsigned because isalnum and the shift into kHex need values from 0 to
    // 255. '?' (0x3F) becomes "%3F".
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out.push_back(static_cast<char>(c));
        } else {
            out += {'%', kHex[c >> 4], kHex[c & 0x0F]};
        }
    }
    return out;
}

// "/a" becomes "/a?__sim_pass=1" and "/a?b=1" becomes "/a?b=1&__sim_pass=1". The mark makes
// applyFault let the request through, so a chain does not start over at its own target.
std::string WithPassMark(const std::string& target) {
    return target + (target.find('?') == std::string::npos ? "?" : "&") + kPassParameter + "=1";
}

// The target is encoded because its own '?' and '&' would otherwise end the "to" parameter early;
// hop gets it back decoded.
std::string HopAddress(int left, int status, const std::string& target) {
    return "/__sim/hop?left=" + std::to_string(left) + "&status=" + std::to_string(status) +
           "&to=" + PercentEncoded(target);
}

// Sets the content directly instead of through sendPage, so garbage, padding and cut-off faults do
// not touch redirects.
void Redirect(httplib::Response& response, int status, const std::string& location) {
    response.status = status;
    response.set_header("Location", location);
    response.set_content(PlainPage("页面已转移"), kHtml);
}

long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

MarketplaceSimulator::MarketplaceSimulator(Fixture fixture,
                                           const std::optional<std::filesystem::path>& logFile)
    : fixture_(std::move(fixture)) {
    if (logFile) {
        // Appending keeps the lines of earlier runs. Without a log file the stream stays closed
        // and recordRepost skips it.
        log_.open(*logFile, std::ios::app);
        if (!log_) {
            throw std::runtime_error("cannot write " + logFile->string());
        }
    }
}

// The handlers capture this, so the simulator must stay alive and in place for as long as the
// server answers requests.
void MarketplaceSimulator::install(httplib::Server& server) {
    using httplib::Request;
    using httplib::Response;
    server.set_pre_routing_handler([this](const Request& rq, Response& rs) {
        const auto handled = applyFault(rq, rs);
        if (handled == httplib::Server::HandlerResponse::Handled && rq.path == "/member/signin.htm") {
            // signIn is not reached when a fault has answered, so the attempt is recorded here.
            recordSignIn(FromGbk(rq.get_param_value("LoginId")), false); // a fault answered it
        }
        return handled;
    });
    // Every answer carries the server's time, as a real web server's does, unless a fault
    // gives another (a server whose clock is wrong) or none.
    server.set_post_routing_handler([](const Request&, Response& rs) {
        const std::string date = activeFault && activeFault->date ? *activeFault->date : HttpDateNow();
        if (!date.empty()) {
            rs.set_header("Date", date);
        }
    });
    server.Get("/", [](const Request&, Response& rs) { rs.set_content(PlainPage("阿里巴巴"), kHtml); });
    server.Get("/member/signin.htm", [this](const Request& rq, Response& rs) { signIn(rq, rs); });
    server.Get("/member/welcome.htm", [this](const Request& rq, Response& rs) { welcome(rq, rs); });
    server.Get("/offer/manage.htm", [this](const Request& rq, Response& rs) { manage(rq, rs); });
    server.Get("/offer/deal_my_offer.htm", [this](const Request& rq, Response& rs) { repost(rq, rs); });
    server.Get("/__sim/hop", [this](const Request& rq, Response& rs) { hop(rq, rs); });
    server.Get("/__sim/reposts", [this](const Request&, Response& rs) { listReposts(rs); });
    server.Delete("/__sim/reposts", [this](const Request&, Response&) { clearReposts(); });
    server.Get("/__sim/sign-ins", [this](const Request&, Response& rs) { listSignIns(rs); });
    server.Post("/__sim/faults", [this](const Request& rq, Response& rs) { setFault(rq, rs); });
    server.Delete("/__sim/faults", [this](const Request&, Response&) { faults_.clear(); });
    server.Post("/__sim/expire-sessions", [this](const Request&, Response&) { expireSessions(); });
    server.Post("/__sim/offers", [this](const Request& rq, Response& rs) { replaceOffers(rq, rs); });
    robots_.install(server);
}

httplib::Server::HandlerResponse MarketplaceSimulator::applyFault(const httplib::Request& request,
                                                                  httplib::Response& response) {
    using Result = httplib::Server::HandlerResponse;
    // Server threads serve many requests, and a fault left from the previous one would otherwise
    // shape this answer. The simulator's own addresses and marked requests return right after
    // this, without being counted against a fault.
    activeFault.reset();
    if (request.path.starts_with("/__sim/") || request.has_param(kPassParameter)) {
        return Result::Unhandled;
    }
    activeFault = faults_.take(request.path, QueryOf(request));
    if (!activeFault) {
        return Result::Unhandled;
    }
    const Fault& fault = *activeFault;
    // The delay comes first so that it combines with whichever answer follows. After it the first
    // of status, loop, chain and rejection that is set wins; the remaining fields are applied
    // later by manage, sendPage and the Date handler.
    if (fault.delayMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(fault.delayMs));
    }
    if (fault.status > 0) {
        response.status = fault.status;
        sendPage(response, PlainPage("状态 " + std::to_string(fault.status)));
        return Result::Handled;
    }
    if (fault.redirectLoop) {
        // The repeated request goes through the fault table again and is counted there. With
        // after=0 and times=3 the fourth request gets past the loop; with times=0 it has no end.
        Redirect(response, fault.redirectStatus, request.target);
        return Result::Handled;
    }
    if (fault.redirectChain > 0) {
        // redirectChain redirects in all: this one, then hops, the last naming the real target.
        const std::string target = WithPassMark(request.target);
        // A chain of 1 goes straight to the target. A chain of 3 makes this redirect to a hop with
        // left=1, that one to a hop with left=0, and the last to the target: three redirects.
        Redirect(response, fault.redirectStatus,
                 fault.redirectChain == 1
                     ? "http://" + request.get_header_value("Host") + target
                     : HopAddress(fault.redirectChain - 2, fault.redirectStatus, target));
        return Result::Handled;
    }
    if (fault.rejection) {
        sendPage(response, RejectionPage());
        return Result::Handled;
    }
    return Result::Unhandled;
}

// Each hop carries the whole remaining chain in its address, so nothing is stored on the server
// between the redirects.
void MarketplaceSimulator::hop(const httplib::Request& request, httplib::Response& response) {
    const int left = IntParameter(request, "left", 0);
    const int status = IntParameter(request, "status", 302);
    const std::string target = request.get_param_value("to");
    // The last hop names its target with scheme and host.
    Redirect(response, status,
             left > 0 ? HopAddress(left - 1, status, target)
                      : "http://" + request.get_header_value("Host") + target);
}

void MarketplaceSimulator::signIn(const httplib::Request& request, httplib::Response& response) {
    // The form's bytes are GBK, while the fixture's logins and passwords are UTF-8; they have to
    // be converted before they are compared.
    const std::string login = FromGbk(request.get_param_value("LoginId"));
    const std::string password = FromGbk(request.get_param_value("Password"));
    const Account* account = findAccount(login);
    const bool accepted = account && account->password == password;
    if (!request.has_param(kPassParameter)) { // the end of a redirect chain was counted at its start
        recordSignIn(login, accepted);
    }
    if (!accepted) {
        sendPage(response, RejectionPage());
        return;
    }
    const std::string token = NewToken();
    {
        std::lock_guard lock(mutex_);
        // Every sign-in adds a session of its own, and earlier ones of the same account stay valid
        // until expireSessions.
        sessions_[token] = account->login;
    }
    response.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly");
    // The address is relative to /member/signin.htm and so leads to /member/welcome.htm.
    Redirect(response, 302, "welcome.htm");
}

void MarketplaceSimulator::welcome(const httplib::Request& request, httplib::Response& response) {
    const Account* account = sessionAccount(request);
    sendPage(response, account ? WelcomePage(*account) : RejectionPage());
}

void MarketplaceSimulator::manage(const httplib::Request& request, httplib::Response& response) {
    const Account* account = sessionAccount(request);
    if (!account) {
        sendPage(response, RejectionPage());
        return;
    }
    // The page is built from a copy, since replaceOffers may change the offers on another thread
    // in the meantime.
    const Account now = snapshot(*account);
    // The same address serves two pages: the list for show_type=valid, and the page with the count
    // for anything else.
    if (request.get_param_value("show_type") != "valid") {
        sendPage(response, CountPage(now));
        return;
    }
    ListPageRequest list;
    list.pageSize = IntParameter(request, "page_size", 500);
    list.pageNumber = IntParameter(request, "begin_page", 1);
    list.host = request.get_header_value("Host");
    list.garbage = activeFault && activeFault->garbage;
    // A limit of -1 leaves the rows unrestricted, as does a fault without list_rows.
    list.rowLimit = activeFault ? activeFault->listRows : -1;
    sendPage(response, ListPage(now, list));
}

void MarketplaceSimulator::repost(const httplib::Request& request, httplib::Response& response) {
    // The two repost forms spell their parameters differently: offer_id with done_url for
    // fixed-price offers, offerId with doneUrl for direct ones. If both ids are sent, offer_id
    // decides.
    const bool fixedPrice = request.has_param("offer_id");
    if (!fixedPrice && !request.has_param("offerId")) {
        response.status = 400;
        sendPage(response, PlainPage("参数错误"));
        return;
    }
    const Account* account = sessionAccount(request);
    // Recorded before the session is checked, so a request without one is kept too, with an empty
    // account. A request without an offer id was already answered with 400 and is not recorded.
    recordRepost(request.get_param_value(fixedPrice ? "offer_id" : "offerId"),
                 fixedPrice ? "fixed_price" : "direct", account ? account->login : "");
    if (!account) {
        // An expired or missing session is sent to the sign-in page, as the marketplace does.
        Redirect(response, 302, "/member/signin.htm?Done=/offer/deal_my_offer.htm");
        return;
    }
    const std::string done = request.get_param_value(fixedPrice ? "done_url" : "doneUrl");
    if (done.empty()) {
        sendPage(response, PlainPage("重发成功"));
    } else {
        Redirect(response, 302, done);
    }
}

void MarketplaceSimulator::expireSessions() {
    std::lock_guard lock(mutex_);
    sessions_.clear();
}

void MarketplaceSimulator::recordRepost(const std::string& offerId, const std::string& form,
                                        const std::string& account) {
    nlohmann::ordered_json line;
    line["time_ms"] = NowMs();
    line["offer_id"] = offerId;
    line["form"] = form;
    line["account"] = account;
    // The id comes from the request and may hold bytes that are not UTF-8. The default dump would
    // throw on them; this one writes replacement characters.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::lock_guard lock(mutex_);
    // Memory and log are written under one lock, so their lines have the same order and do not
    // mix. The flush lets a reader of the file see each line at once.
    reposts_.push_back(text);
    if (log_.is_open()) {
        log_ << text << '\n' << std::flush;
    }
}

void MarketplaceSimulator::recordSignIn(const std::string& login, bool accepted) {
    nlohmann::ordered_json line;
    line["time_ms"] = NowMs();
    line["login"] = login; // never the password
    line["accepted"] = accepted;
    // Invalid bytes are replaced here as well instead of making dump throw. Sign-ins are kept in
    // memory only and do not go to the log file.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::lock_guard lock(mutex_);
    signIns_.push_back(text);
}

void MarketplaceSimulator::listSignIns(httplib::Response& response) {
    std::string body;
    {
        // The lock covers only the copying of the lines; the response is filled after it is
        // released.
        std::lock_guard lock(mutex_);
        for (const std::string& line : signIns_) {
            body += line + '\n';
        }
    }
    response.set_content(body, "application/x-ndjson");
}

void MarketplaceSimulator::listReposts(httplib::Response& response) {
    std::string body;
    {
        std::lock_guard lock(mutex_);
        for (const std::string& line : reposts_) {
            body += line + '\n';
        }
    }
    response.set_content(body, "application/x-ndjson");
}

// Empties only the list in memory; lines already in the log file remain.
void MarketplaceSimulator::clearReposts() {
    std::lock_guard lock(mutex_);
    reposts_.clear();
}

void MarketplaceSimulator::setFault(const httplib::Request& request, httplib::Response& response) {
    try {
        // ParseFault throws before the table is touched, so a bad body is answered with 400 and
        // leaves the present faults as they were.
        faults_.set(ParseFault(request.body));
    } catch (const std::exception& error) {
        response.status = 400;
        response.set_content(std::string(error.what()) + "\n", "text/plain");
    }
}

void MarketplaceSimulator::replaceOffers(const httplib::Request& request, httplib::Response& response) {
    try {
        // The body has the fixture's account form, so it needs a password too, though only offers
        // and published are taken over. If published is absent, it becomes the number of offers
        // sent. A login that matches no account gives 404.
        Account changed = ParseAccount(request.body);
        std::lock_guard lock(mutex_);
        for (Account& account : fixture_.accounts) {
            if (account.login == changed.login) {
                account.offers = std::move(changed.offers);
                account.published = changed.published;
                return;
            }
        }
        response.status = 404;
    } catch (const std::exception& error) {
        response.status = 400;
        response.set_content(std::string(error.what()) + "\n", "text/plain");
    }
}

Account MarketplaceSimulator::snapshot(const Account& account) {
    std::lock_guard lock(mutex_);
    // The copy is made before the lock is released, so offers and count belong together.
    return account;
}

const Account* MarketplaceSimulator::sessionAccount(const httplib::Request& request) {
    const std::string token = CookieValue(request.get_header_value("Cookie"), kSessionCookie);
    std::string login;
    {
        // The login is copied out under the lock, because expireSessions may remove the entry
        // right afterwards. A missing or unknown cookie finds no session and gives null.
        std::lock_guard lock(mutex_);
        const auto found = sessions_.find(token);
        if (found == sessions_.end()) {
            return nullptr;
        }
        login = found->second;
    }
    return findAccount(login);
}

// Takes no lock: the list of accounts and their logins stay fixed, and only offers and counts
// change. The result is null for an unknown login.
const Account* MarketplaceSimulator::findAccount(const std::string& login) const {
    for (const Account& account : fixture_.accounts) {
        if (account.login == login) {
            return &account;
        }
    }
    return nullptr;
}

// The order matters: garbage and padding are added first, so dropAfterBytes counts within the
// finished page.
void MarketplaceSimulator::sendPage(httplib::Response& response, std::string page) {
    if (activeFault && activeFault->garbage) {
        page.insert(0, "<!-- \xFF\x80\xFE \x81-->\n");
    }
    if (activeFault && activeFault->hugeBytes > 0) {
        const std::string filler = "<!-- filler filler filler filler filler filler filler filler -->\n";
        page.reserve(page.size() + static_cast<std::size_t>(activeFault->hugeBytes) + filler.size());
        // Whole lines are added until the wanted size is reached, so the padding may exceed it by
        // less than one line: 100 gives two lines of 65 bytes, 130 in all.
        for (long added = 0; added < activeFault->hugeBytes; added += static_cast<long>(filler.size())) {
            page += filler;
        }
    }
    if (activeFault && activeFault->dropAfterBytes >= 0) {
        const auto cut = std::min(static_cast<std::size_t>(activeFault->dropAfterBytes), page.size());
        // Taken before the lambda moves the page away. It is announced as the full length, so the
        // client can tell that the body broke off.
        const auto length = page.size();
        response.set_content_provider(
            length, kHtml,
            [page = std::move(page), cut](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // For a page of 1000 bytes cut at 300, the first call writes 300 bytes and the
                // next, at offset 300, returns false, which makes httplib give up the connection.
                // A cut at or beyond the page's end lets the whole page through.
                if (offset < cut) {
                    sink.write(page.data() + offset, cut - offset);
                    return true;
                }
                return false; // the connection breaks off here
            });
        return;
    }
    response.set_content(page, kHtml);
}

} // namespace fakemarket
