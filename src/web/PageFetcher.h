#pragma once

#include "web/CookieJar.h"
#include "web/SessionOptions.h"

#include <mutex>
#include <stop_token>
#include <string>

namespace vemto {

// Downloads one marketplace page as the scrapers read it: every line with its blanks, tabs
// and carriage returns taken out and ended by CR LF. Redirects are followed here, one
// request (and one session) at a time, and every failure becomes one error text.
// One fetch runs at a time: a second thread's Fetch waits for the first to end.
class PageFetcher {
public:
    explicit PageFetcher(SessionOptions options = {});

    // Fetches url into body with the given account's cookies (none when null). url becomes
    // each redirect target followed. True when a page body was read to its end; on false,
    // body is empty, or holds the complete lines read before the body broke off.
    bool Fetch(std::string& url, std::string& body, CookieJar* cookies = nullptr, std::stop_token stop = {});
    // The text of the last failure, Chinese as every message; a fetch that succeeds leaves it as
    // it was.
    std::string LastError() const;
    // libcurl's own text for the last failure when the exchange broke down (it names host and
    // port at most), empty for the others: for a log, never for a message.
    std::string LastErrorDetail() const;

    // Keeps other threads from fetching while held, so that a Fetch and the LastError that
    // belongs to it are read together.
    std::unique_lock<std::recursive_mutex> hold() { return std::unique_lock(mutex_); }

    void setOptions(const SessionOptions& options);
    SessionOptions options() const;

private:
    enum class Step { Done, Failed, Redirected };
    Step fetchOnce(std::string& url, std::string& body, CookieJar* cookies, std::stop_token stop);
    void setError(std::string text, std::string detail = {});

    mutable std::recursive_mutex mutex_; // held for a whole fetch
    std::string errorText_;
    std::string errorDetail_;
    mutable std::mutex optionsMutex_; // never held during a fetch: reposts read the options too
    SessionOptions options_;
};

} // namespace vemto
