#pragma once

#include "schedule/PlanContext.h"
#include "schedule/PlanMode.h"
#include "schedule/PublishRules.h"
#include "store/Messenger.h"

#include <cstddef>
#include <string>

namespace vemto {

// One run of the schedule computation, as "完成" of the time-window dialog asks for it.
struct ScheduleRequest {
    std::string windowText; // rebuilt from the dialog's list
    PlanMode mode = PlanMode::Even;
    bool onlySelected = false; // the list's "仅设置选中信息"
    PublishRules rules;        // the rules dialog's working texts, read in rules mode only
};

// Plans as requested (PlanEvenly or PlanByRules) and, when anything was planned, loads every
// account's offers and categories again from the store, so memory holds the new times. Returns
// the computation's result, 0 when nothing was planned. A store error while writing the times is
// passed on as StoreError and nothing is reloaded; the reload guards itself through messenger.
std::size_t CompleteSchedule(const PlanContext& context, Messenger& messenger,
                             const ScheduleRequest& request);

} // namespace vemto
