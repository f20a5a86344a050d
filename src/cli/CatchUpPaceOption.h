#pragma once

#include "cli/ArgumentList.h"

#include <optional>

namespace vemto {

// The seconds of "--catch-up-pace SECONDS" (0 to 600), checked before anything is done; nothing
// when not given. Throws UsageError for any other value.
std::optional<int> CatchUpPaceChoice(const ArgumentList& list);

} // namespace vemto
