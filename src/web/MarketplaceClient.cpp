/*
 * Routes the sign-ins and reposts of many accounts through one client, pairing each request with
 * the cookie jar of its own account. The shorter overloads fill in an empty stop token and the
 * client's messenger, then hand on to the longest one, which does the work. Sign-ins go through
 * the shared page fetcher, while a repost is handed only that fetcher's options.
 */
#include "web/MarketplaceClient.h"

#include "web/CookieJar.h"
#include "web/MarketplaceLogin.h"
#include "web/PageFetcher.h"
#include "web/RepostRequest.h"

#include <map>
#include <mutex>

namespace vemto {

// One cookie jar per user name, created on first use and kept for the client's life, so a
// reference handed out stays valid.
struct MarketplaceClient::Sessions {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<CookieJar>> jars;
};

MarketplaceClient::MarketplaceClient(Messenger& messenger)
    : messenger_(messenger), fetcher_(std::make_unique<PageFetcher>()),
      sessions_(std::make_unique<Sessions>()) {}

// Defaulted here because unique_ptr needs the complete PageFetcher and Sessions to destroy them,
// and the header only declares both.
MarketplaceClient::~MarketplaceClient() = default;

SignInResult MarketplaceClient::signIn(const std::string& userName, const std::string& password) {
    return signIn(userName, password, {});
}

SignInResult MarketplaceClient::signIn(const std::string& userName, const std::string& password,
                                       std::stop_token stop) {
    return signIn(userName, password, std::move(stop), messenger_);
}

SignInResult MarketplaceClient::signIn(const std::string& userName, const std::string& password,
                                       std::stop_token stop, Messenger& messenger) {
    return MarketplaceLogin(*fetcher_, messenger, cookiesOf(userName), userName, password, stop);
}

RepostReply MarketplaceClient::repost(const std::string& userName, const std::string& repostUrl) {
    return repost(userName, repostUrl, {});
}

RepostReply MarketplaceClient::repost(const std::string& userName, const std::string& repostUrl,
                                      std::stop_token stop) {
    return repost(userName, repostUrl, std::move(stop), messenger_);
}

RepostReply MarketplaceClient::repost(const std::string& userName, const std::string& repostUrl,
                                      std::stop_token stop, Messenger& messenger) {
    return RepostRequest(repostUrl, cookiesOf(userName), messenger, fetcher_->options(), stop);
}

void MarketplaceClient::setSessionOptions(const SessionOptions& options) {
    fetcher_->setOptions(options);
}

SessionOptions MarketplaceClient::sessionOptions() const {
    return fetcher_->options();
}

PageFetcher& MarketplaceClient::fetcher() {
    return *fetcher_;
}

CookieJar& MarketplaceClient::cookiesOf(const std::string& userName) {
    // Guards the map alone: the lock is released on return, so it does not cover what callers then
    // do with the jar.
    std::lock_guard lock(sessions_->mutex);
    // A name not met before gets an empty pointer here, filled just below. Names compare byte for
    // byte, so "Shop" and "shop" have separate jars.
    auto& jar = sessions_->jars[userName];
    if (!jar) {
        jar = std::make_unique<CookieJar>();
    }
    return *jar;
}

} // namespace vemto
