#include "schedule/EvenSpread.h"

#include "schedule/TimeWindow.h"

#include <numeric>

namespace vemto {

namespace {

long long TotalDuration(const std::vector<TimeWindow>& windows) {
    return std::accumulate(windows.begin(), windows.end(), 0LL,
                           [](long long sum, const TimeWindow& w) { return sum + w.duration(); });
}

} // namespace

std::optional<Slots> EvenSpread(std::size_t count, std::string_view windowText) {
    const std::vector<TimeWindow> windows = ReadTimeWindows(windowText);
    if (windows.empty()) {
        return std::nullopt;
    }
    Slots slots;
    slots.reserve(count);
    if (count == 0) {
        return slots;
    }
    slots.push_back(windows.front().startText);
    const long long interval = TotalDuration(windows) / static_cast<long long>(count > 1 ? count - 1 : 1);
    std::size_t current = 0;
    // The previous slot's time; every slot text reads back as the value it was written from.
    long long previous = windows.front().start;
    while (slots.size() < count) {
        const long long next = previous + interval;
        if (next <= windows[current].end) {
            slots.push_back(FormatTimeOfDay(next));
            previous = next;
            continue;
        }
        slots.push_back(windows[current].endText);
        previous = windows[current].end;
        if (slots.size() == count) {
            break;
        }
        // Windows that keep their invariants always have room for every slot; a last window
        // that ran out anyway keeps giving its end.
        if (current + 1 < windows.size()) {
            ++current;
            slots.push_back(windows[current].startText);
            previous = windows[current].start;
        }
    }
    return slots;
}

} // namespace vemto
