#pragma once

#include "schedule/OfferRows.h"
#include "store/AccountList.h"
#include "store/LocalStore.h"

namespace vemto {

// What a schedule computation reads and writes: the offer list's rows, the store and the offers
// in memory, and whether the list's "按产品分类定制时间" is ticked.
struct PlanContext {
    OfferRows& rows;
    LocalStore& store;
    AccountList& accounts;
    bool byCategory = false;
};

} // namespace vemto
