#pragma once

#include "support/ChildProgram.h"
#include "support/TempDir.h"
#include "system/LocalCalendar.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vemto::test {

struct FakeOffer {
    std::string id;
    std::string title;
    std::string category;
    bool fixedPrice = false;
    bool repostedToday = false;
    bool linked = true; // the title is a link to the offer's page
};

struct FakeAccount {
    std::string login;
    std::string password;
    std::vector<FakeOffer> offers;
    std::optional<int> published; // the stated count; the number of offers when not set
};

// One repost request as the simulator recorded it.
struct RecordedRepost {
    std::int64_t timeMs = 0;
    std::string offerId;
    std::string form;    // "direct" or "fixed_price"
    std::string account; // login of the request's session, empty without one
};

// One sign-in request as the simulator recorded it.
struct RecordedSignIn {
    std::string login;
    bool accepted = false;
};

// The marketplace simulator (tools/fake-marketplace) running as a child process on a free
// loopback port, with the given accounts; stopped when this object goes. Loopback addresses
// are kept out of any proxy of the environment.
// A message a group-chat robot of the simulator took.
struct RobotMessage {
    std::string robot; // "dingtalk" or "wecom"
    std::string token; // the webhook's access_token or key
    std::string content;
    bool operator==(const RobotMessage&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const RobotMessage& m) {
        return out << m.robot << " " << m.token << " \"" << m.content << "\"";
    }
};

class FakeMarketplace {
public:
    explicit FakeMarketplace(const std::vector<FakeAccount>& accounts);
    ~FakeMarketplace();
    FakeMarketplace(const FakeMarketplace&) = delete;
    FakeMarketplace& operator=(const FakeMarketplace&) = delete;

    // "127.0.0.1:PORT"
    const std::string& host() const { return host_; }
    int port() const { return port_; }
    // "http://127.0.0.1:PORT" followed by pathAndQuery.
    std::string url(std::string_view pathAndQuery) const;
    // Points the program's marketplace address (VEMTO_MARKETPLACE_HOST) here. Call it before
    // starting threads that read the address.
    void useAsMarketplace() const;

    // Every repost request received, in order.
    std::vector<RecordedRepost> reposts() const;
    void clearReposts();
    // Every sign-in request received, in order, and the number of those for login.
    std::vector<RecordedSignIn> signIns() const;
    int signInCount(std::string_view login) const;
    // Switches a fault on: faultJson as tools/fake-marketplace/README.md describes, e.g.
    // R"({"path":"/offer/manage.htm","delay_ms":3000})".
    void setFault(const std::string& faultJson);
    void clearFaults();
    // The marketplace's clock says t (whole seconds) in the Date of every answer of its home
    // page, the page whose Date the clock correction reads.
    void setServerTime(TimePoint t);

    // The group-chat robots: DingTalk's signatures are checked with secret from now on.
    void setRobotSecret(const std::string& secret);
    // Every message a robot took, in order.
    std::vector<RobotMessage> robotMessages() const;
    // Every session signed in so far expires: a repost with one is sent to the sign-in page.
    void expireSessions();
    // The seller published or withdrew offers: account's list and stated count from now on.
    void replaceOffers(const FakeAccount& account);

    // The simulator's own log of reposts (its --log file).
    const std::filesystem::path& logFile() const { return logFile_; }

    // The fixture file text of accounts.
    static std::string FixtureJson(const std::vector<FakeAccount>& accounts);

private:
    void start();
    void send(const std::string& method, const std::string& path, const std::string& body = {}) const;

    TempDir dir_;
    std::filesystem::path logFile_;
    std::unique_ptr<ChildProgram> process_;
    int port_ = 0;
    std::string host_;
};

// Makes libcurl (and any other client reading no_proxy) reach 127.0.0.1 and localhost
// directly, whatever proxy the environment names.
void KeepLoopbackOffProxy();

} // namespace vemto::test
