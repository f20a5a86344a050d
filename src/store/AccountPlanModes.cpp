/*
 * Keeps one setting per account, named "plan_mode:" plus the user name. Loading and saving build
 * that name through the same helper, so they always meet at the same entry; the mode text itself
 * is not interpreted.
 */
#include "store/AccountPlanModes.h"

#include "store/SettingTable.h"

namespace vemto {

namespace {

std::string SettingName(std::string_view userName) {
    return "plan_mode:" + std::string(userName);
}

} // namespace

std::optional<std::string> LoadAccountPlanMode(LocalStore& store, std::string_view userName) {
    return SettingTable(store).text(SettingName(userName));
}

void SaveAccountPlanMode(LocalStore& store, const std::set<std::string>& userNames,
                         std::string_view modeText) {
    store.transaction([&] {
        SettingTable table(store);
        for (const std::string& userName : userNames) {
            table.setText(SettingName(userName), modeText);
        }
    });
}

} // namespace vemto
