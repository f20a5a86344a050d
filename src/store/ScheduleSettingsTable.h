#pragma once

#include "model/PublishRules.h"
#include "store/LocalStore.h"

#include <string>
#include <vector>

namespace vemto {

// The stored scheduling settings: the daily time-window text (tbl_config) and the publish rules
// (tbl_advset), each kept in at most one row. Every operation throws StoreError with the driver's
// text.
class ScheduleSettingsTable {
public:
    explicit ScheduleSettingsTable(LocalStore& store) : store_(store) {}

    // Every stored time-window text, in stored order (more than one is a damaged database).
    std::vector<std::string> timeWindowTexts();
    // Replaces the stored text in one transaction; an empty text leaves no row.
    void saveTimeWindowText(const std::string& text);

    // The last stored rules; both empty before rules were saved.
    PublishRules publishRules();
    // Replaces the stored rules in one transaction.
    void savePublishRules(const PublishRules& rules);

private:
    LocalStore& store_;
};

} // namespace vemto
