#pragma once

#include "model/IdentifierIndex.h"

#include <string>
#include <string_view>
#include <vector>

namespace vemto {

// A planned time of day for one offer of one account.
struct PlannedTime {
    std::string gid;
    std::string userName;
    std::string time; // HH:MM:SS
};

// The planned times that one planning gives, in the order they were computed.
using Plan = std::vector<PlannedTime>;

// The times of a plan found by account and offer in constant time; it refers to the plan, which
// must outlive it.
class PlanIndex {
public:
    explicit PlanIndex(const Plan& plan);
    // The planned time of offer gid of the account userName, or null when the plan has none.
    const std::string* find(std::string_view userName, std::string_view gid) const;
    const Plan& plan() const { return plan_; }

private:
    const PlannedTime& at(std::size_t position) const;

    const Plan& plan_;
    IdentifierIndex index_;
};

} // namespace vemto
