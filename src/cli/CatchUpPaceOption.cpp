#include "cli/CatchUpPaceOption.h"

#include "store/CatchUpSetting.h"

#include <charconv>

namespace vemto {

std::optional<int> CatchUpPaceChoice(const ArgumentList& list) {
    const std::optional<std::string> value = list.value("--catch-up-pace");
    if (!value) {
        return std::nullopt;
    }
    int seconds = -1;
    const char* end = value->data() + value->size();
    const auto [stop, error] = std::from_chars(value->data(), end, seconds);
    if (value->empty() || error != std::errc() || stop != end || !IsCatchUpPace(seconds)) {
        throw UsageError("--catch-up-pace takes whole seconds from 0 to " +
                         std::to_string(CatchUpSetting::kLongestPaceSeconds) + ", not \"" + *value + "\"");
    }
    return seconds;
}

} // namespace vemto
