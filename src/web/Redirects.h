#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemto {

// True when url is an http or https address with a host: the only ones requested.
bool IsWebUrl(const std::string& url);

// The value of the Location header in a response's header lines (the name matched without
// regard to case at the start of a line, so a Content-Location header never counts), without
// surrounding blanks; nothing when there is none or it is empty.
std::optional<std::string> FindLocationHeader(std::string_view headers);

// The address a redirect leads to: a location with a scheme of its own is taken as it
// stands, any other is resolved against the current address (ResolveLocation).
std::string RedirectTarget(const std::string& currentUrl, const std::string& location);

} // namespace vemto
