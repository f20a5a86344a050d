/*
 * Moves the chat robot texts between a ChatRobots and the setting table. Loading and saving walk
 * the same list of row names and members, and the vault protects each non-empty text on the way in
 * and opens it on the way out.
 */
#include "store/ChatRobotSettings.h"

#include "store/SettingTable.h"

namespace vemto {

namespace {

struct RobotField {
    const char* name;
    std::string ChatRobots::*text;
};

// A new robot text needs only an entry here. The names are keys of stored rows, so after renaming
// one its old value is no longer found.
constexpr RobotField kFields[] = {
    {"dingtalk_webhook", &ChatRobots::dingTalkWebhook},
    {"dingtalk_secret", &ChatRobots::dingTalkSecret},
    {"wecom_webhook", &ChatRobots::weComWebhook},
};

} // namespace

ChatRobots LoadChatRobots(LocalStore& store, const PasswordVault& vault) {
    ChatRobots robots;
    SettingTable settings(store);
    for (const RobotField& field : kFields) {
        if (const auto stored = settings.text(field.name)) {
            robots.*field.text = vault.unprotect(*stored).value_or("");
        }
    }
    return robots;
}

void SaveChatRobots(LocalStore& store, PasswordVault& vault, const ChatRobots& robots) {
    // Protected first: a key file that cannot be made leaves the stored robots as they were.
    std::string stored[std::size(kFields)];
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        const std::string& text = robots.*kFields[i].text;
        // An empty text bypasses the vault, so setText receives it empty and removes the row.
        stored[i] = text.empty() ? std::string() : vault.protect(text);
    }
    store.transaction([&] {
        SettingTable settings(store);
        for (std::size_t i = 0; i < std::size(kFields); ++i) {
            settings.setText(kFields[i].name, stored[i]);
        }
    });
}

} // namespace vemto
