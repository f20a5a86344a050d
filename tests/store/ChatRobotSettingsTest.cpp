/*
 * Saves the chat robots' addresses and secret through the store and vault of a test database, then
 * reads them back. Both tests start from one shared set of texts and compare it field by field.
 * The first reopens the database between saving and loading, and also searches the raw files. The
 * second saves again with two texts left empty.
 */
#include "store/ChatRobotSettings.h"

#include "support/TestDatabase.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

const ChatRobots kRobots{"https://oapi.dingtalk.com/robot/send?access_token=dt-token-5f1e",
                         "SECdingtalk-secret-77",
                         "https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=wc-key-9a"};

bool Same(const ChatRobots& a, const ChatRobots& b) {
    return a.dingTalkWebhook == b.dingTalkWebhook && a.dingTalkSecret == b.dingTalkSecret &&
           a.weComWebhook == b.weComWebhook;
}

TEST(ChatRobotSettings, StoredProtectedAndReadBack) {
    test::TestDatabase db;
    EXPECT_FALSE(LoadChatRobots(db.store(), db.vault()).any());
    SaveChatRobots(db.store(), db.vault(), kRobots);
    db.reopen();
    EXPECT_TRUE(Same(LoadChatRobots(db.store(), db.vault()), kRobots));
    // Neither the database nor its write-ahead log holds a token or the secret in the clear.
    for (const auto& entry : std::filesystem::directory_iterator(db.dir().path())) {
        if (entry.is_regular_file()) {
            const std::string bytes = test::ReadBytes(entry.path());
            // Each word is the distinctive part of one text in kRobots. Change kRobots and this
            // list must follow, or the search looks for words that were not stored.
            for (const char* secret : {"dt-token-5f1e", "dingtalk-secret-77", "wc-key-9a"}) {
                EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path() << " holds " << secret;
            }
        }
    }
}

TEST(ChatRobotSettings, AnEmptyTextRemovesItsRow) {
    test::TestDatabase db;
    SaveChatRobots(db.store(), db.vault(), kRobots);
    ChatRobots weComOnly;
    weComOnly.weComWebhook = kRobots.weComWebhook;
    SaveChatRobots(db.store(), db.vault(), weComOnly);
    // The first save filled three texts, so the two empty ones must overwrite or remove what was
    // there.
    EXPECT_TRUE(Same(LoadChatRobots(db.store(), db.vault()), weComOnly));
    // The other settings of the table (the daily refresh) are no robot's.
    EXPECT_EQ(db.store().query("SELECT SNAME FROM tbl_setting WHERE SNAME NOT LIKE 'daily_refresh%'").size(),
              1u);
}

} // namespace
} // namespace vemto
