#include "model/PlannedTime.h"

namespace vemto {

PlanIndex::PlanIndex(const Plan& plan) : plan_(plan) {
    // Indexed from the end, so that a later time of the same offer is found first and wins.
    index_.build(plan.size(), [&](std::size_t position) -> std::string_view { return at(position).gid; });
}

const PlannedTime& PlanIndex::at(std::size_t position) const {
    return plan_[plan_.size() - 1 - position];
}

const std::string* PlanIndex::find(std::string_view userName, std::string_view gid) const {
    const auto position = index_.find(gid, [&](std::size_t candidate) {
        const PlannedTime& planned = at(candidate);
        return planned.gid == gid && planned.userName == userName;
    });
    return position ? &at(*position).time : nullptr;
}

} // namespace vemto
