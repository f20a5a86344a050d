/*
 * Checks that a password stored through UserTable reads back intact while its text stays out of
 * the database files, and that a vault gives no password when the key or value is bad. Two tests
 * pass a TestDatabase's store and vault together to UserTable; the other two drive a vault
 * directly on a key file in a temporary folder. Each test builds its own fixture, so none depends
 * on another's order.
 */
#include "store/PasswordVault.h"

#include "store/UserTable.h"
#include "support/TestDatabase.h"
#include "support/TestFiles.h"
#include "support/TestPlatform.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace vemto {
namespace {

using test::ReadBytes;

TEST(PasswordVault, StoredPasswordIsNeverInTheClear) {
    test::TestDatabase db;
    const std::string password = "p&ss#1-secret-密码";
    UserTable(db.store()).insert(db.vault(), "seller01", password);
    db.reopen(); // checkpoint nothing on purpose: the WAL file is searched too

    const auto stored = db.store().query("SELECT password FROM tbl_user")[0].text("password");
    EXPECT_TRUE(PasswordVault::isProtected(stored));
    for (const auto& entry : std::filesystem::directory_iterator(db.dir().path())) {
        if (entry.is_regular_file()) {
            // Only the ASCII head of the password is searched for, so the non-ASCII tail and its
            // encoding play no part in the match.
            EXPECT_EQ(ReadBytes(entry.path()).find("p&ss#1-secret"), std::string::npos) << entry.path();
        }
    }
    const auto users = UserTable(db.store()).all(db.vault());
    // ASSERT rather than EXPECT: it ends the test here, before users[0] would index an empty
    // result.
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].userName, "seller01");
    EXPECT_EQ(users[0].password, password);
}

TEST(PasswordVault, KeyFileIsPrivateAndProtectionIsRandomised) {
    test::TempDir dir;
    PasswordVault vault(dir / "cfg" / "secret.key");
    const auto first = vault.protect("same");
    const auto second = vault.protect("same");
    EXPECT_NE(first, second);
    if (test::HasPosixFileModes()) { // Windows: an access list, PrivateFileWindowsTest
        EXPECT_EQ(std::filesystem::status(dir / "cfg" / "secret.key").permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    EXPECT_EQ(vault.unprotect(first), "same");
}

TEST(PasswordVault, LegacyPlainValueIsAccepted) {
    test::TestDatabase db;
    // Plain SQL bypasses UserTable's insert, so the row holds an unprotected value that all() must
    // return unchanged.
    db.store().execute("INSERT INTO tbl_user (username, password) VALUES (?, ?)", {"old", "plain pw"});
    const auto users = UserTable(db.store()).all(db.vault());
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].password, "plain pw");
}

TEST(PasswordVault, LostOrChangedKeyGivesNoPassword) {
    test::TempDir dir;
    const auto keyFile = dir / "secret.key";
    PasswordVault vault(keyFile);
    const auto stored = vault.protect("pw");

    std::filesystem::remove(keyFile);
    // The same vault object is asked again, so a key remembered from protect() would return "pw"
    // and fail here.
    EXPECT_EQ(vault.unprotect(stored), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(keyFile)) << "reading never creates a key";

    vault.protect("another"); // a new, different key
    EXPECT_EQ(vault.unprotect(stored), std::nullopt);
    // The v1: mark with an undecodable body must give nullopt, not pass through as a legacy plain
    // value.
    EXPECT_EQ(vault.unprotect("v1:not base64!"), std::nullopt);

    const std::string message = PasswordUnavailableMessage("seller01");
    EXPECT_NE(message.find("seller01"), std::string::npos);
}

} // namespace
} // namespace vemto
