/*
 * Asks the marketplace's home page for its headers and reads either the date or the mere fact of
 * an answer from them. Both public functions share one request, made without cookies, and treat
 * status 0 as no answer.
 */
#include "web/ServerDate.h"

#include "model/Settings.h"
#include "store/StoreText.h"
#include "web/HttpSession.h"

#include <sstream>

namespace vemto {

namespace {

std::string DateHeader(const std::string& headers) {
    std::istringstream lines(headers);
    std::string line;
    while (std::getline(lines, line)) {
        // Matches the name only at the start of a line, so a header that merely contains "date:"
        // is passed over.
        if (line.size() > 5 && EqualsIgnoringCase(line.substr(0, 5), "date:")) {
            const auto first = line.find_first_not_of(" \t", 5);
            const auto last = line.find_last_not_of(" \t\r");
            return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
        }
    }
    return {};
}

} // namespace

namespace {

HttpAnswer HomePageAnswer(const SessionOptions& options, std::stop_token stop) {
    HttpSession session(options, nullptr);
    if (!session.ready()) {
        return {};
    }
    // Refusing the first piece of the body ends the transfer early, since only status and headers
    // are used.
    return session.get(
        "http://" + MarketplaceHost() + "/", [](std::string_view) { return false; }, stop);
}

} // namespace

std::string FetchServerDate(const SessionOptions& options, std::stop_token stop) {
    const HttpAnswer answer = HomePageAnswer(options, stop);
    if (answer.status == 0) {
        return {};
    }
    return DateHeader(answer.headers);
}

bool MarketplaceAnswers(const SessionOptions& options, std::stop_token stop) {
    const long status = HomePageAnswer(options, stop).status;
    // A 404 still shows that the server is up; 503 does not, nor does 0.
    return status > 0 && status < 500;
}

} // namespace vemto
