#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemto {

// A user name as typed or pasted, without the spaces and tabs around it.
std::string TrimmedAccountName(std::string_view userName);

// The form in which two user names name the same account: trimmed and without letter case, as
// the marketplace compares its member names (" Alice " and "alice" are one seller).
std::string AccountNameKey(std::string_view userName);
bool SameAccountName(std::string_view a, std::string_view b);

// The first of names that is the same account as userName; nothing when none is.
std::optional<std::string> SameAccountAmong(const std::vector<std::string>& names, std::string_view userName);

// Every pair of names that are one account, each pair in the order of names.
std::vector<std::pair<std::string, std::string>> SameAccountPairs(const std::vector<std::string>& names);

} // namespace vemto
