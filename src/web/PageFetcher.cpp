/*
 * Downloads a page in a loop of single requests, each in a session of its own, until one yields a
 * body, fails or exceeds the redirect limit. Fetch runs the loop and fetchOnce makes one request,
 * reporting through Step whether to go on; the caller's url carries the next target from round to
 * round. The error texts are written under the mutex that Fetch holds throughout, while the
 * options have their own lock and are copied afresh for each request.
 */
#include "web/PageFetcher.h"

#include "web/HttpSession.h"
#include "web/LineReader.h"
#include "web/NetworkErrorText.h"
#include "web/Redirects.h"
#include "web/StatusTable.h"

namespace vemto {

namespace {

constexpr std::size_t kErrorTextLimit = 1023;

// Cuts text to at most limit bytes without splitting a UTF-8 character.
std::string CutText(std::string text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    // text[cut] is the first byte dropped; while it is a continuation byte (10xxxxxx), the cut
    // would fall inside a character. With limit 1023 and a three-byte character at 1022 to 1024,
    // cut moves back to 1022 and the whole character goes.
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    text.resize(cut);
    return text;
}

bool IsRedirect(long status) {
    return status >= 300 && status <= 308;
}
bool IsSuccess(long status) {
    return status >= 200 && status <= 299;
}

} // namespace

PageFetcher::PageFetcher(SessionOptions options) : options_(options) {}

bool PageFetcher::Fetch(std::string& url, std::string& body, CookieJar* cookies, std::stop_token stop) {
    std::lock_guard lock(mutex_);
    for (int redirects = 0;; ++redirects) {
        body.clear();
        const Step step = fetchOnce(url, body, cookies, stop);
        if (step != Step::Redirected) {
            return step == Step::Done;
        }
        // Tested after the request, so a limit of 10 allows 11 requests: the first and ten
        // followed redirects. The eleventh redirect fails, with url already set to the target that
        // was not requested.
        if (redirects == kRedirectLimit) {
            body.clear();
            setError("网络错误－重定向次数过多");
            return false;
        }
    }
}

PageFetcher::Step PageFetcher::fetchOnce(std::string& url, std::string& body, CookieJar* cookies,
                                         std::stop_token stop) {
    // Checked in every round, so a redirect to another scheme such as ftp ends here too.
    if (!IsWebUrl(url)) {
        setError("非法的URL");
        return Step::Failed;
    }
    HttpSession session(options(), cookies);
    if (!session.ready()) {
        setError("无法与服务器建立连接");
        return Step::Failed;
    }
    LineReader reader(body);
    const HttpAnswer answer = session.get(
        url,
        [&reader](std::string_view bytes) {
            reader.feed(bytes);
            return true;
        },
        stop);

    if (IsSuccess(answer.status)) {
        if (answer.failed()) {
            reader.abandon();
            setError("接收数据错误");
            return Step::Failed;
        }
        reader.finish();
        return Step::Done;
    }
    // The reader was fed whatever the status was, so the text of an error or redirect page has to
    // be dropped here.
    body.clear();
    // Comes before the redirect test: a redirect whose transfer broke off is reported as a network
    // error and not followed.
    if (answer.failed() || answer.status == 0) {
        if (answer.failed()) {
            setError(NetworkErrorText(answer.result), CutText(answer.errorText, kErrorTextLimit));
        } else {
            setError("网络错误－无法查询反馈代码");
        }
        return Step::Failed;
    }
    if (IsRedirect(answer.status)) {
        const auto location = FindLocationHeader(answer.headers);
        if (!location) {
            setError("Error: Site redirects with no new location");
            return Step::Failed;
        }
        url = RedirectTarget(url, *location);
        return Step::Redirected;
    }
    setError(StatusErrorText(answer.status));
    return Step::Failed;
}

std::string PageFetcher::LastError() const {
    std::lock_guard lock(mutex_);
    return errorText_;
}

std::string PageFetcher::LastErrorDetail() const {
    std::lock_guard lock(mutex_);
    return errorDetail_;
}

// Replaces both texts together; without a detail the earlier one is emptied, so it never stands
// beside a newer error.
void PageFetcher::setError(std::string text, std::string detail) {
    errorText_ = std::move(text);
    errorDetail_ = std::move(detail);
}

void PageFetcher::setOptions(const SessionOptions& options) {
    std::lock_guard lock(optionsMutex_);
    options_ = options;
}

SessionOptions PageFetcher::options() const {
    std::lock_guard lock(optionsMutex_);
    return options_;
}

} // namespace vemto
