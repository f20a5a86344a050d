#pragma once

#include "model/Messenger.h"
#include "web/SessionOptions.h"

#include <memory>
#include <stop_token>
#include <string>

namespace vemto {

class PageFetcher;
class CookieJar;

// Result of signing an account in.
enum class SignInResult : int { SignedIn = 1, Rejected = 0, NetworkFailure = -9999 };
// Result of one repost request.
enum class RepostResult : int {
    RepostSent = 0,     // the marketplace took it
    RepostFailed = -1,  // no answer, or an error status
    SignInNeeded = -2,  // the answer was the sign-in page: the session has expired, nothing was reposted
    SignInRefused = -3, // the session had expired and the marketplace refused to sign the account in again
};
// A repost request's result, with why it failed: "HTTP 500", a network error text, ...
struct RepostReply {
    RepostResult result = RepostResult::RepostFailed;
    std::string failure; // empty when the marketplace took it
};

// The program's one way to speak to the marketplace. It owns the page fetcher (one fetch
// at a time) and one cookie store per account: every request made for an account carries
// that account's own sign-in, whichever account signed in last. Safe to use from any thread.
class MarketplaceClient {
public:
    explicit MarketplaceClient(Messenger& messenger);
    ~MarketplaceClient();

    // Signs the account in; the account's cookie store then holds its session.
    SignInResult signIn(const std::string& userName, const std::string& password);
    SignInResult signIn(const std::string& userName, const std::string& password, std::stop_token stop);
    // The same, with what goes wrong told to messenger instead of the client's own.
    SignInResult signIn(const std::string& userName, const std::string& password, std::stop_token stop,
                        Messenger& messenger);
    // One repost request of a repost address, made with the account's own session.
    RepostReply repost(const std::string& userName, const std::string& repostUrl);
    RepostReply repost(const std::string& userName, const std::string& repostUrl, std::stop_token stop);
    RepostReply repost(const std::string& userName, const std::string& repostUrl, std::stop_token stop,
                       Messenger& messenger);

    // Time-outs and connect attempts of every later request (the defaults are the marketplace's).
    void setSessionOptions(const SessionOptions& options);
    SessionOptions sessionOptions() const;

    PageFetcher& fetcher();
    CookieJar& cookiesOf(const std::string& userName);
    Messenger& messenger() { return messenger_; }

private:
    struct Sessions;
    Messenger& messenger_;
    std::unique_ptr<PageFetcher> fetcher_;
    std::unique_ptr<Sessions> sessions_;
};

} // namespace vemto
