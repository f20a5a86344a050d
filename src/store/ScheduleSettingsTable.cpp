/*
 * Reads and replaces two small settings tables. A save clears its table and inserts the new row in
 * one transaction, so a failed insert does not cost the old setting. The reads accept more than
 * one row, each in its own way.
 */
#include "store/ScheduleSettingsTable.h"

namespace vemto {

std::vector<std::string> ScheduleSettingsTable::timeWindowTexts() {
    std::vector<std::string> texts;
    for (const auto row : store_.query("SELECT timespan FROM tbl_config")) {
        texts.push_back(row.text("timespan"));
    }
    return texts;
}

void ScheduleSettingsTable::saveTimeWindowText(const std::string& text) {
    store_.transaction([&] {
        store_.execute("DELETE FROM tbl_config");
        if (!text.empty()) {
            store_.execute("INSERT INTO tbl_config (timespan) VALUES (?)", {text});
        }
    });
}

PublishRules ScheduleSettingsTable::publishRules() {
    PublishRules rules;
    for (const auto row : store_.query("SELECT adv_minute, adv_second FROM tbl_advset")) {
        // Each row overwrites the one before, so the last one read wins; without rows the default
        // rules are returned.
        rules = {row.text("adv_minute"), row.text("adv_second")};
    }
    return rules;
}

void ScheduleSettingsTable::savePublishRules(const PublishRules& rules) {
    store_.transaction([&] {
        store_.execute("DELETE FROM tbl_advset");
        store_.execute("INSERT INTO tbl_advset (adv_minute, adv_second) VALUES (?, ?)",
                       {rules.minuteRule, rules.secondRule});
    });
}

} // namespace vemto
