#pragma once

#include "store/LocalStore.h"

#include <string>
#include <vector>

namespace vemto {

// The minute and second publish rules in their stored form: values 0 to 59, each written "%d ",
// in ascending order. A minute value 0-9 stands for every minute ending in that digit, 10-59 for
// that minute only; a second value for that second. Both texts are empty until rules are saved.
struct PublishRules {
    std::string minuteRule;
    std::string secondRule;
};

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
