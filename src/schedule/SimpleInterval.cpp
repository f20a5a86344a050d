#include "schedule/SimpleInterval.h"

#include "schedule/TimeOfDay.h"

#include <string>
#include <vector>

namespace vemto {

namespace {

constexpr std::size_t kTimeTextLength = 8;

} // namespace

Slots SimpleIntervalTimes(std::string_view pickerText, int intervalSeconds, std::size_t count) {
    Slots times;
    times.reserve(count);
    if (count == 0) {
        return times;
    }
    std::string first(pickerText);
    if (first.size() != kTimeTextLength) {
        first.insert(first.begin(), '0');
    }
    times.push_back(std::move(first));
    while (times.size() < count) {
        times.push_back(
            FormatTimeOfDay(static_cast<long long>(ParseTimeOfDay(times.back())) + intervalSeconds));
    }
    return times;
}

Plan PlanSimpleInterval(const std::vector<OfferRef>& scope, std::string_view pickerText,
                        int intervalSeconds) {
    const Slots times = SimpleIntervalTimes(pickerText, intervalSeconds, scope.size());
    Plan plan;
    plan.reserve(scope.size());
    for (std::size_t k = 0; k < scope.size(); ++k) {
        plan.push_back({scope[k].gid, scope[k].userName, times[k]});
    }
    return plan;
}

} // namespace vemto
