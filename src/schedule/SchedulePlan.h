#pragma once

#include "model/Account.h"
#include "model/PlannedTime.h"
#include "model/PublishRules.h"
#include "schedule/PlanMode.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vemto {

// One offer of the list that a plan may place: its identifier and its account's user name.
struct OfferRef {
    std::string gid;
    std::string userName;
};

// One planning, as "完成" of the time-window dialog asks for it.
struct ScheduleRequest {
    std::string windowText; // rebuilt from the dialog's list
    PlanMode mode = PlanMode::Even;
    bool onlySelected = false; // the list's "仅设置选中信息"
    bool byCategory = false;   // the list's "按产品分类定制时间"
    PublishRules rules;        // the rules dialog's working texts, read in rules mode only

    // Every offer of every account is planned, category by category, instead of the list.
    bool plansEveryAccount() const { return byCategory && !onlySelected; }
};

// Slot k of the times of mode goes to the k-th offer of scope. Nothing when scope is empty or no
// time can be computed (no window; in rules mode, no value or no allowed time in a whole pass).
std::optional<Plan> PlanInOrder(const std::vector<OfferRef>& scope, PlanMode mode,
                                const std::string& windowText, const PublishRules& rules = {});

// PlanInOrder for a plan that holds the scope itself, without times: slot k goes to plan[k], so
// no second list of the offers is made. False, with plan unchanged, when it is empty or no time
// can be computed.
bool PlaceInOrder(Plan& plan, PlanMode mode, const std::string& windowText, const PublishRules& rules = {});

// The plan of request: scope is the list's offers (all rows, or the selected ones when
// request.onlySelected is set); accounts are read when the request plans every account.
std::optional<Plan> ComputePlan(const ScheduleRequest& request, const std::vector<OfferRef>& scope,
                                std::span<const Account> accounts);

} // namespace vemto
