#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemto {

// The help of the whole program: every command with what it does.
std::string ProgramHelp();
// The help of one command ("account", "account add", "plan" ...); nothing for an unknown one.
std::optional<std::string> CommandHelp(std::string_view command);
// The short reminder printed after a usage error.
std::string UsageReminder();

} // namespace vemto
