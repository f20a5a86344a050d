// Time texts read and written: the scan of a time text and the worker's reading of a planned
// time. Input: the text; its first 8 bytes also give a number of seconds to write.
#include "FuzzCheck.h"
#include "run/PlannedSecond.h"
#include "schedule/TimeOfDay.h"
#include "schedule/TimeWindow.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using vemto::fuzz::Check;

void CheckWritten(long long seconds) {
    const std::string text = vemto::FormatTimeOfDay(seconds);
    Check(text.size() == 8 && vemto::IsTimeText(text), "a written time is HH:MM:SS");
    const long long expected =
        ((seconds % vemto::kSecondsPerDay) + vemto::kSecondsPerDay) % vemto::kSecondsPerDay;
    Check(vemto::ParseTimeOfDay(text) == expected, "a written time reads back modulo one day");
    Check(vemto::PlannedSecondOfDay(text) == expected, "the worker reads it the same");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const vemto::TimeOfDay parsed = vemto::ParseTimeOfDay(text);
    CheckWritten(parsed);
    const int planned = vemto::PlannedSecondOfDay(text);
    Check(planned >= 0 && planned <= 99 * 3600 + 99 * 60 + 99, "two digits per field at most");
    if (vemto::IsTimeText(text)) {
        Check(parsed >= 0 && parsed < vemto::kSecondsPerDay, "a time text is a time of day");
        if (text.size() == 8) {
            Check(planned == parsed, "the worker reads a time text as it was planned");
        }
    }

    long long seconds = 0;
    std::memcpy(&seconds, data, std::min(size, sizeof seconds));
    CheckWritten(seconds);
    return 0;
}
