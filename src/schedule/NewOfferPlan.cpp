#include "schedule/NewOfferPlan.h"

#include "schedule/TimeOfDay.h"
#include "schedule/TimeWindow.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace vemto {

namespace {

// The seconds of the day that the account's offers hold.
class TakenSeconds {
public:
    bool taken(TimeOfDay second) const { return seconds_.contains(second); }
    void take(TimeOfDay second) { seconds_.insert(second); }
    std::optional<TimeOfDay> last() const {
        return seconds_.empty() ? std::nullopt : std::optional<TimeOfDay>(*seconds_.rbegin());
    }
    // second itself when free, else the next free one (round the day).
    std::optional<TimeOfDay> freeFrom(TimeOfDay second) const {
        for (int step = 0; step < kSecondsPerDay; ++step) {
            const TimeOfDay candidate = (second + step) % kSecondsPerDay;
            if (!taken(candidate)) {
                return candidate;
            }
        }
        return std::nullopt;
    }

private:
    std::set<TimeOfDay> seconds_;
};

// The seconds inside the windows that no offer of the account holds, taken one by one.
class FreeSecondsInWindows {
public:
    FreeSecondsInWindows(const std::vector<TimeWindow>& windows, const TakenSeconds& taken) {
        for (const TimeWindow& window : windows) {
            for (TimeOfDay second = window.start; second <= window.end; ++second) {
                if (!taken.taken(second)) {
                    free_.insert(free_.end(), second);
                }
            }
        }
    }
    bool take(TimeOfDay second) { return free_.erase(second) > 0; }
    // second itself when free, else the next free one inside the windows (round the day).
    std::optional<TimeOfDay> takeFrom(TimeOfDay second) {
        auto found = free_.lower_bound(second);
        if (found == free_.end()) {
            found = free_.begin();
        }
        if (found == free_.end()) {
            return std::nullopt;
        }
        const TimeOfDay chosen = *found;
        free_.erase(found);
        return chosen;
    }

private:
    std::set<TimeOfDay> free_;
};

// The new offers' seconds from the mode's times (each inside the windows): first the free times
// themselves, then the next free second inside the windows after each time in turn. Windows with
// no free second left give the mode's times themselves, shared: the run's pace spreads the sends,
// and a time outside the windows is never given.
std::vector<TimeOfDay> FreeSecondsOf(const Slots& times, std::size_t wanted, FreeSecondsInWindows& free) {
    std::vector<TimeOfDay> chosen;
    for (const std::string& time : times) {
        if (chosen.size() == wanted) {
            return chosen;
        }
        const TimeOfDay second = ParseTimeOfDay(time);
        if (free.take(second)) {
            chosen.push_back(second);
        }
    }
    for (std::size_t i = 0; chosen.size() < wanted && !times.empty(); ++i) {
        const TimeOfDay moment = ParseTimeOfDay(times[i % times.size()]);
        chosen.push_back(free.takeFrom(moment).value_or(moment));
    }
    return chosen;
}

void Assign(Plan& plan, const std::vector<const OfferRecord*>& offers, const std::vector<TimeOfDay>& seconds,
            const std::string& userName) {
    for (std::size_t i = 0; i < offers.size() && i < seconds.size(); ++i) {
        plan.push_back({offers[i]->gid, userName, FormatTimeOfDay(seconds[i])});
    }
}

} // namespace

Plan PlanNewOffers(const Account& account, const std::unordered_set<std::string>& newGids,
                   const AppliedPlanMode& mode, const std::string& windowText, const PublishRules& rules) {
    TakenSeconds taken;
    // The new offers by category ("" for all of them when not planned per category), in list order,
    // and how many offers each group holds in all.
    std::map<std::string, std::vector<const OfferRecord*>> fresh;
    std::map<std::string, std::size_t> groupSize;
    for (const OfferRecord& offer : account.offers) {
        const std::string group = mode.byCategory ? offer.gtype.str() : std::string();
        ++groupSize[group];
        if (newGids.contains(offer.gid)) {
            fresh[group].push_back(&offer);
        } else if (!offer.sendTime.empty()) {
            taken.take(ParseTimeOfDay(offer.sendTime.str()));
        }
    }
    Plan plan;
    if (mode.kind == AppliedPlanMode::Kind::Interval) {
        std::vector<const OfferRecord*> all;
        for (const auto& [group, offers] : fresh) {
            all.insert(all.end(), offers.begin(), offers.end());
        }
        std::vector<TimeOfDay> seconds;
        TimeOfDay next = taken.last().value_or(0);
        for (std::size_t i = 0; i < all.size(); ++i) {
            const std::optional<TimeOfDay> second =
                taken.freeFrom((next + mode.intervalSeconds) % kSecondsPerDay);
            if (!second) {
                break;
            }
            taken.take(*second);
            seconds.push_back(*second);
            next = *second;
        }
        Assign(plan, all, seconds, account.userName);
        return plan;
    }
    const PlanMode planMode = mode.kind == AppliedPlanMode::Kind::Rules ? PlanMode::Rules : PlanMode::Even;
    FreeSecondsInWindows free(ReadTimeWindows(windowText), taken);
    for (const auto& [group, offers] : fresh) {
        const std::optional<Slots> times =
            ComputeSlots(planMode, groupSize[group], windowText, rules.minuteRule, rules.secondRule);
        if (!times) {
            continue;
        }
        Assign(plan, offers, FreeSecondsOf(*times, offers.size(), free), account.userName);
    }
    return plan;
}

} // namespace vemto
