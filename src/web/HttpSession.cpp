/*
 * Runs GET and JSON POST requests one after another on a single libcurl handle, with cookies
 * loaded from a shared jar at construction and written back after each request. Both kinds go
 * through perform, which repeats failed connections and points libcurl's callbacks at an Exchange
 * living on its stack. The callbacks fill in the answer, hand body bytes to the caller's sink, and
 * break the transfer off once the rest is of no use or a stop is requested.
 */
#include "web/HttpSession.h"

#include "system/SystemClock.h"
#include "web/Redirects.h"

namespace vemto {

namespace {

constexpr const char* kUserAgent = "Vemto";
// Set for the first address and for redirects alike, so a Location header cannot lead libcurl to
// another scheme such as file.
constexpr const char* kProtocols = "http,https";

// libcurl's global set-up, done once before the first handle (it is not safe to race).
void InitCurlOnce() {
    // A local static is initialised once while other threads wait for it, so sessions may be
    // constructed concurrently.
    static const bool initialised = [] {
        return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    }();
    (void)initialised;
}

// Waits for the pause on the session's clock unless stop is requested first.
void Pause(Clock* clock, std::chrono::milliseconds pause, std::stop_token stop) {
    static SystemClock systemClock;
    (clock ? *clock : systemClock).waitFor(pause, std::move(stop));
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The code of a status line such as "HTTP/1.1 302 Found"; 0 when it has none.
long StatusOfLine(std::string_view line) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) {
        return 0;
    }
    // At most three digits after the first blank count: in "HTTP/1.1 302 Found" the status grows
    // 3, 30, 302. A non-digit ends it early.
    long status = 0;
    for (std::size_t i = blank + 1; i < line.size() && i < blank + 4 && line[i] >= '0' && line[i] <= '9';
         ++i) {
        status = status * 10 + (line[i] - '0');
    }
    return status;
}

} // namespace

// What the callbacks share with perform during one request. It holds a pointer to the caller's
// sink, so it must not outlive the call.
struct HttpSession::Exchange {
    const BodySink* body;
    std::stop_token stop;
    bool followsRedirects;
    HttpAnswer answer;

    // The header block of the answer just ended: true when its body is of no use, so
    // that the answer is complete without it.
    bool bodyUnwanted() const {
        const long status = answer.status;
        if (status >= 300 && status <= 399 && followsRedirects && FindLocationHeader(answer.headers)) {
            return false; // libcurl goes on to the target
        }
        // An empty sink makes even a 200 complete at its headers. With a sink, a 404 is cut there,
        // and so is a 302 that is not followed.
        return !*body || status < 200 || status > 299;
    }
};

HttpSession::HttpSession(const SessionOptions& options, CookieJar* cookies)
    : options_(options), cookies_(cookies), handle_((InitCurlOnce(), curl_easy_init())) {
    if (!handle_) {
        return;
    }
    // Keeps libcurl from using signals for time-outs, which a program with several threads cannot
    // have.
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()));
    // The receive time-out: an open connection on which nothing arrives for that long fails.
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.receiveTimeout.count()));
    // A proxy's answer to CONNECT is no answer of the marketplace.
    curl_easy_setopt(handle_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, &HttpSession::onHeader);
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &HttpSession::onBody);
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &HttpSession::onProgress);
    // Without this libcurl never calls the progress function, and a stop request would go
    // unnoticed.
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
    if (cookies_) {
        curl_easy_setopt(handle_, CURLOPT_COOKIEFILE, ""); // the cookie engine, without a file
        for (const std::string& line : cookies_->lines()) {
            curl_easy_setopt(handle_, CURLOPT_COOKIELIST, line.c_str());
        }
    }
}

HttpSession::~HttpSession() {
    if (handle_) {
        curl_easy_cleanup(handle_);
    }
}

void HttpSession::followRedirects() {
    // The flag and the libcurl option belong together: with the option alone, bodyUnwanted would
    // end the transfer at the redirect's headers, before libcurl goes on to the target.
    followsRedirects_ = true;
    curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle_, CURLOPT_MAXREDIRS, static_cast<long>(kRedirectLimit));
}

HttpAnswer HttpSession::get(const std::string& url, const BodySink& body, std::stop_token stop) {
    return perform(url, body, stop);
}

HttpAnswer HttpSession::postJson(const std::string& url, const std::string& json, const BodySink& body,
                                 std::stop_token stop) {
    if (!handle_) {
        return perform(url, body, stop);
    }
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
    curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers);
    // The explicit size keeps libcurl from measuring the text up to its first zero byte. The bytes
    // themselves are not copied, so json has to stay alive until perform returns.
    curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json.size()));
    curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, json.data());
    HttpAnswer answer = perform(url, body, stop);
    // The session's next request is a GET again.
    curl_easy_setopt(handle_, CURLOPT_HTTPGET, 1L);
    // The handle keeps only a pointer to the list, so it is detached before the list is freed.
    curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    return answer;
}

HttpAnswer HttpSession::perform(const std::string& url, const BodySink& body, std::stop_token stop) {
    Exchange exchange{&body, stop, followsRedirects_, {}};
    if (!handle_) {
        exchange.answer.result = CURLE_FAILED_INIT;
        exchange.answer.errorText = curl_easy_strerror(CURLE_FAILED_INIT);
        return exchange.answer;
    }
    char errorBuffer[CURL_ERROR_SIZE];
    curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(handle_, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, &exchange);
    // Only failed connections are repeated, with a pause between tries: connectAttempts of 3 gives
    // at most three tries and two pauses, and a value below 1 still gives one try.
    for (int attempt = 1;; ++attempt) {
        errorBuffer[0] = '\0';
        // Each try starts from a blank answer, so nothing of a failed one remains in the result.
        exchange.answer = {};
        exchange.answer.result = curl_easy_perform(handle_);
        if (attempt >= options_.connectAttempts || !connectFailed(exchange.answer.result) ||
            stop.stop_requested()) {
            break;
        }
        Pause(options_.clock, options_.connectBackoff, stop);
    }
    HttpAnswer& answer = exchange.answer;
    answer.stopped = answer.result == CURLE_ABORTED_BY_CALLBACK;
    if (answer.result != CURLE_OK) {
        // libcurl may leave the buffer empty; the general text for the code then stands in.
        answer.errorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(answer.result);
    }
    // The buffer is local to this call, while the handle lives on.
    curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, nullptr);
    saveCookies();
    return answer;
}

bool HttpSession::connectFailed(CURLcode result) const {
    if (result == CURLE_COULDNT_CONNECT) {
        return true;
    }
    // A time-out counts as a failed connection only while no connect time is recorded. One that
    // strikes later, while waiting for the answer, is not repeated.
    curl_off_t connectTime = 0;
    curl_easy_getinfo(handle_, CURLINFO_CONNECT_TIME_T, &connectTime);
    return result == CURLE_OPERATION_TIMEDOUT && connectTime == 0;
}

void HttpSession::saveCookies() {
    if (!cookies_) {
        return;
    }
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(handle_, CURLINFO_COOKIELIST, &list) != CURLE_OK) {
        return;
    }
    std::vector<std::string> lines;
    for (const curl_slist* item = list; item; item = item->next) {
        lines.emplace_back(item->data);
    }
    // libcurl allocates this list for the caller; the lines were copied out above.
    curl_slist_free_all(list);
    cookies_->replace(std::move(lines));
}

std::size_t HttpSession::onHeader(char* data, std::size_t size, std::size_t count, void* exchange) {
    auto& state = *static_cast<Exchange*>(exchange);
    auto& answer = state.answer;
    const std::string_view line(data, size * count);
    if (StartsWith(line, "HTTP/")) {
        answer.headers.clear(); // a new response begins (after an interim one, or a redirect)
        answer.status = StatusOfLine(line);
    }
    answer.headers.append(line);
    const bool blockEnds = line == "\r\n" || line == "\n";
    // A block such as "100 Continue" ends with a blank line too, but the real answer is still to
    // come. Without this test its status below 200 would count as unwanted and end the transfer.
    const bool interim = answer.status >= 100 && answer.status <= 199;
    if (blockEnds && !interim && state.bodyUnwanted()) {
        // Whatever follows cannot change the answer: stop here rather than wait for a body
        // that may break off or never come.
        answer.bodyCut = true;
        // A count other than the one received makes libcurl fail the transfer, so result is an
        // error although the answer is complete; bodyCut marks that case.
        return 0;
    }
    return size * count;
}

std::size_t HttpSession::onBody(char* data, std::size_t size, std::size_t count, void* exchange) {
    auto& state = *static_cast<Exchange*>(exchange);
    const std::size_t bytes = size * count;
    const bool success = state.answer.status >= 200 && state.answer.status <= 299;
    // The sink can end the transfer itself by returning false, for instance once it has read
    // enough.
    if (!success || !*state.body || !(*state.body)(std::string_view(data, bytes))) {
        state.answer.bodyCut = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return bytes;
}

int HttpSession::onProgress(void* exchange, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // Non-zero makes libcurl end with CURLE_ABORTED_BY_CALLBACK, which perform reports as stopped.
    return static_cast<Exchange*>(exchange)->stop.stop_requested() ? 1 : 0;
}

} // namespace vemto
