/*
 * Reads the time-window text and the publish rules from the store, running through all rows so
 * that a later one overwrites an earlier.
 */
#include "cli/StoredSettings.h"

#include "app/VemtoCore.h"

namespace vemto {

std::string ReadStoredTimeWindowText(LocalStore& store, Messenger& messenger) {
    const QueryResult rows = store.query("SELECT timespan FROM tbl_config");
    std::string text;
    for (const auto row : rows) {
        text = row.text("timespan");
    }
    // The message does not end the read: the last row's text is still returned, and without rows
    // the text is empty.
    if (rows.size() >= 2) {
        messenger.showMessage(TimeWindowRowsMessage());
    }
    return text;
}

PublishRules ReadStoredPublishRules(LocalStore& store) {
    PublishRules rules;
    for (const auto row : store.query("SELECT adv_minute, adv_second FROM tbl_advset")) {
        rules = {row.text("adv_minute"), row.text("adv_second")};
    }
    return rules;
}

} // namespace vemto
