/*
 * Turns the pace option of a parsed argument list into a number of seconds.
 */
#include "cli/CatchUpPaceOption.h"

#include "store/CatchUpSetting.h"

namespace vemto {

std::optional<int> CatchUpPaceChoice(const ArgumentList& list) {
    const std::optional<std::string> value = list.value("--catch-up-pace");
    if (!value) {
        return std::nullopt;
    }
    const std::optional<int> seconds = ParseCatchUpPace(*value);
    // This tests whether a number was parsed, not its value, so a pace of 0 passes.
    if (!seconds) {
        throw UsageError("--catch-up-pace takes whole seconds from 0 to " +
                         std::to_string(CatchUpSetting::kLongestPaceSeconds) + ", not \"" + *value + "\"");
    }
    return seconds;
}

} // namespace vemto
