/*
 * Decides which addresses may be requested and where a redirect leads. IsWebUrl leaves the parsing
 * to libcurl's URL functions and judges the parts, while the Location header is found by a plain
 * scan over the header lines. RedirectTarget needs only the current address and that header's
 * value; its result is not checked here, so callers pass it to IsWebUrl before requesting it.
 */
#include "web/Redirects.h"

#include "store/StoreText.h"
#include "web/ResolveLocation.h"

#include <curl/curl.h>
#include <memory>

namespace vemto {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// RFC 3986: scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ), followed by ":".
bool HasScheme(std::string_view location) {
    if (location.empty() || !IsAsciiLetter(location.front())) {
        return false;
    }
    for (const char c : location.substr(1)) {
        if (c == ':') {
            return true;
        }
        const bool schemeCharacter =
            IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!schemeCharacter) {
            return false;
        }
    }
    return false;
}

std::string UrlPart(CURLU* url, CURLUPart part) {
    char* value = nullptr;
    // libcurl allocates the text it hands out, so it is copied and then released with curl_free. A
    // part that is missing reads as empty.
    if (curl_url_get(url, part, &value, 0) != CURLUE_OK || !value) {
        return {};
    }
    std::string text(value);
    curl_free(value);
    return text;
}

} // namespace

bool IsWebUrl(const std::string& url) {
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
    // The flag lets libcurl parse schemes it does not support itself, which leaves the decision to
    // the comparison below.
    if (!parsed ||
        curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return false;
    }
    const std::string scheme = UrlPart(parsed.get(), CURLUPART_SCHEME);
    const bool web = EqualsIgnoringCase(scheme, "http") || EqualsIgnoringCase(scheme, "https");
    return web && !UrlPart(parsed.get(), CURLUPART_HOST).empty();
}

std::optional<std::string> FindLocationHeader(std::string_view headers) {
    constexpr std::string_view kName = "location:";
    while (!headers.empty()) {
        const std::size_t end = headers.find('\n');
        const std::string_view line = headers.substr(0, end);
        if (line.size() >= kName.size() && EqualsIgnoringCase(line.substr(0, kName.size()), kName)) {
            const std::string_view value = Trimmed(line.substr(kName.size()));
            // The first Location line decides: when its value is blank, later ones are not looked
            // at.
            if (value.empty()) {
                return std::nullopt;
            }
            return std::string(value);
        }
        // A last line without a line feed has end at npos; it was still examined whole, and the
        // empty view then ends the loop.
        headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + 1);
    }
    return std::nullopt;
}

std::string RedirectTarget(const std::string& currentUrl, const std::string& location) {
    return HasScheme(location) ? location : ResolveLocation(currentUrl, location);
}

} // namespace vemto
