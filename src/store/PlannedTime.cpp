/*
 * Looks up planned times by user name, then identifier.
 */
#include "store/PlannedTime.h"

namespace vemto {

PlanIndex::PlanIndex(const Plan& plan) {
    for (const PlannedTime& planned : plan) {
        // Points into the plan, which must outlive the index unchanged; for a repeated offer the
        // last time wins.
        times_[planned.userName][planned.gid] = &planned.time;
    }
}

const std::string* PlanIndex::find(const std::string& userName, const std::string& gid) const {
    const auto ofAccount = times_.find(userName);
    if (ofAccount == times_.end()) {
        return nullptr;
    }
    const auto found = ofAccount->second.find(gid);
    return found == ofAccount->second.end() ? nullptr : found->second;
}

} // namespace vemto
