#pragma once

#include "ChatRobotEndpoints.h"
#include "Faults.h"
#include "Fixture.h"

#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fakemarket {

// The marketplace as Vemto sees it: sign-in with a session cookie, the offer-management and
// offer-list pages for a signed-in session, and the repost address, which records every
// request with the account of its session. Faults can be switched on and off per path.
class MarketplaceSimulator {
public:
    MarketplaceSimulator(Fixture fixture, const std::optional<std::filesystem::path>& logFile);

    // Routes every request of server here.
    void install(httplib::Server& server);

private:
    httplib::Server::HandlerResponse applyFault(const httplib::Request& request, httplib::Response& response);
    void signIn(const httplib::Request& request, httplib::Response& response);
    void welcome(const httplib::Request& request, httplib::Response& response);
    void manage(const httplib::Request& request, httplib::Response& response);
    void repost(const httplib::Request& request, httplib::Response& response);
    void hop(const httplib::Request& request, httplib::Response& response);
    void listReposts(httplib::Response& response);
    // Every sign-in request so far: its login and whether it was let in.
    void recordSignIn(const std::string& login, bool accepted);
    void listSignIns(httplib::Response& response);
    void clearReposts();
    // Every session signed in so far ends: their requests are answered as without one.
    void expireSessions();
    void setFault(const httplib::Request& request, httplib::Response& response);
    // The seller published or withdrew offers: an account's list (and count) is replaced.
    void replaceOffers(const httplib::Request& request, httplib::Response& response);
    // The account's offers and count as they are now.
    Account snapshot(const Account& account);

    // The account whose session cookie the request carries, or null.
    const Account* sessionAccount(const httplib::Request& request);
    const Account* findAccount(const std::string& login) const;
    void recordRepost(const std::string& offerId, const std::string& form, const std::string& account);
    // Answers a GBK page, with the body faults of the request applied.
    void sendPage(httplib::Response& response, std::string page);

    Fixture fixture_;
    FaultTable faults_;
    ChatRobotEndpoints robots_;
    std::mutex mutex_; // guards the members below and the accounts' offers and counts
    std::map<std::string, std::string> sessions_; // session token -> login
    std::vector<std::string> reposts_;            // one JSON line each
    std::vector<std::string> signIns_;            // one JSON line each
    std::ofstream log_;
};

} // namespace fakemarket
