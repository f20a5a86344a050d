// The handling of a redirect: the Location header found in raw header lines and the address
// it leads to. Input: the current address on the first line, the raw header text after it.
#include "FuzzCheck.h"
#include "web/Redirects.h"
#include "web/ResolveLocation.h"

#include <cstdint>
#include <string>

namespace {

using vemto::fuzz::Check;

// "http://" followed by a host without "/" or an empty path: scheme and host never change.
std::string_view SchemeAndHost(std::string_view url) {
    constexpr std::string_view kScheme = "http://";
    if (!url.starts_with(kScheme)) {
        return {};
    }
    const std::size_t slash = url.find('/', kScheme.size());
    return url.substr(0, slash);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vemto::fuzz::InputLines input{std::string_view(reinterpret_cast<const char*>(data), size)};
    const std::string base(input.next());
    const std::string_view headers = input.data;

    const auto location = vemto::FindLocationHeader(headers);
    if (!location) {
        return 0;
    }
    Check(!location->empty(), "a location is never empty");
    // A bare carriage return inside the line stays; such an address is refused as no URL.
    Check(location->find('\n') == std::string::npos, "a location is one line");
    Check(location->front() != ' ' && location->back() != ' ', "a location has no surrounding blanks");
    Check(headers.find(*location) != std::string_view::npos, "a location comes from the headers");

    const std::string target = vemto::RedirectTarget(base, *location);
    vemto::IsWebUrl(target);
    const std::string resolved = vemto::ResolveLocation(base, *location);
    Check(resolved.size() <= base.size() + 1 + location->size(), "resolving only cuts the base");
    Check(resolved.ends_with(*location) || location->find("../") != std::string::npos,
          "the location ends the address");
    const std::string_view host = SchemeAndHost(base);
    if (host.size() > 7) {
        Check(resolved.starts_with(host), "a relative location stays on the host");
    }
    return 0;
}
