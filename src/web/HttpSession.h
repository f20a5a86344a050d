#pragma once

#include "web/CookieJar.h"
#include "web/SessionOptions.h"

#include <curl/curl.h>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

namespace vemto {

// What one request brought back.
struct HttpAnswer {
    CURLcode result = CURLE_OK;
    std::string errorText; // libcurl's text for a failed exchange (names host and port at most):
                           // a detail for logs; messages take NetworkErrorText(result)
    long status = 0;       // status of the last response; 0 when none arrived
    std::string headers;   // header lines of the last response, each ending in CR LF
    bool bodyCut = false;  // reading stopped on purpose: the rest could not change the answer
    bool stopped = false;  // the caller's stop token ended the exchange

    // True when the exchange broke down (a body cut on purpose is no failure).
    bool failed() const { return result != CURLE_OK && !bodyCut; }
};

// One libcurl session: one easy handle with the marketplace's time-outs, the user agent
// "Vemto", the proxy settings of the environment, http and https only, and, when given, an
// account's cookie jar, which the session starts from and writes back after every request.
// Redirects are not followed unless asked. A connect that fails or times out is tried again
// after a pause, up to the options' number of attempts; nothing that reached the server is
// ever sent twice.
class HttpSession {
public:
    // Receives a piece of a 2xx body; returns false to stop reading. Bodies of other
    // answers, and every body when no sink is given, are never waited for: the exchange
    // ends with the headers (a redirect that libcurl follows itself goes on).
    using BodySink = std::function<bool(std::string_view)>;

    HttpSession(const SessionOptions& options, CookieJar* cookies);
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // False when libcurl could not create the session.
    bool ready() const { return handle_ != nullptr; }
    // libcurl then follows redirects itself, up to kRedirectLimit of them.
    void followRedirects();

    HttpAnswer get(const std::string& url, const BodySink& body, std::stop_token stop = {});
    // Posts a JSON text (UTF-8) and reads the answer as get() does.
    HttpAnswer postJson(const std::string& url, const std::string& json, const BodySink& body,
                        std::stop_token stop = {});

private:
    struct Exchange;
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* exchange);
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* exchange);
    static int onProgress(void* exchange, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    HttpAnswer perform(const std::string& url, const BodySink& body, std::stop_token stop);
    bool connectFailed(CURLcode result) const;
    void saveCookies();

    SessionOptions options_;
    CookieJar* cookies_;
    CURL* handle_;
    bool followsRedirects_ = false;
};

} // namespace vemto
