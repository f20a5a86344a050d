/*
 * Adds accounts, changes their passwords, deletes them or their offers, and builds the texts that
 * go with this. Adding and changing take the same path: check the fields and the database, sign in
 * at the marketplace, and only then write through the book, so a stop or a refusal before that
 * point stores nothing. Deleting and clearing share a helper that shows a store error and returns
 * false. The questions are only worded here; asking them before the deletion is up to the caller.
 * No state is kept between calls.
 */
#include "app/AccountActions.h"

#include "app/VemtoCore.h"
#include "model/AccountName.h"
#include "store/UserTable.h"

#include <algorithm>
#include <optional>

namespace vemto {

namespace {

// Counts characters by skipping the UTF-8 continuation bytes, which have the bit form 10xxxxxx:
// "用户" is six bytes and counts as 2.
std::size_t CharacterCount(const std::string& utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8) {
        count += (c & 0xC0) != 0x80;
    }
    return count;
}

// A missing book gives false without a message, while a StoreError is shown before the false.
// Other exceptions pass through to the caller.
template <typename Step> bool RunBookStep(const AccountParts& parts, Step step) {
    if (!parts.book) {
        return false;
    }
    try {
        step(*parts.book);
        return true;
    } catch (const StoreError& error) {
        parts.ui.showMessage(error.what());
        return false;
    }
}

// The refusal of fields the add dialog does not take; nothing when they are fine.
std::optional<std::string> FieldProblem(const std::string& userName, const std::string& password) {
    if (userName.empty()) {
        return "用户名不允许为空";
    }
    if (password.empty()) {
        return "密码不允许为空";
    }
    // Exactly 64 characters still pass. Counting bytes would refuse Chinese names much earlier, as
    // 64 such characters usually take 192 bytes.
    if (CharacterCount(userName) > kAccountFieldLimit || CharacterCount(password) > kAccountFieldLimit) {
        return "用户名和密码最多" + std::to_string(kAccountFieldLimit) + "个字符";
    }
    return std::nullopt;
}

constexpr const char* kRejectedMessage = "用户名密码验证错误，请确认用户名和密码";

} // namespace

bool AddAccount(const AccountParts& parts, const std::string& typedName, const std::string& password,
                std::stop_token stop) {
    // Trimming comes first, so a name of spaces alone is refused as empty, and the same trimmed
    // name is compared, signed in and stored. The password is taken as typed, since spaces may
    // belong to it.
    const std::string userName = TrimmedAccountName(typedName);
    UiPort& ui = parts.ui;
    auto refuse = [&](const std::string& message) {
        ui.showMessage(message, {}, stop);
        return false;
    };
    if (const auto problem = FieldProblem(userName, password)) {
        return refuse(*problem);
    }
    if (!parts.store) {
        return refuse(DatabaseMissingMessage());
    }
    // One account, one worker: the same seller twice would repost every offer twice. The
    // marketplace takes "Alice" for "alice", so they are compared as it does.
    try {
        // The names in the database and those of the loaded accounts are searched together; a name
        // found in both is merely listed twice.
        std::vector<std::string> known = UserTable(*parts.store).names();
        for (std::string& loaded : parts.book->accountNames()) {
            known.push_back(std::move(loaded));
        }
        if (const std::optional<std::string> same = SameAccountAmong(known, userName)) {
            return refuse(DuplicateAccountMessage(*same, userName));
        }
    } catch (const StoreError& error) {
        return refuse(error.what());
    }
    const SignInResult signedIn = parts.marketplace.signIn(userName, password, stop);
    // The stop is looked at before the result, so whatever an interrupted sign-in returned is
    // neither stored nor shown as a refusal.
    if (stop.stop_requested()) {
        return false;
    }
    // Only a clear rejection ends the adding here; a network failure goes on to the storing below.
    if (signedIn == SignInResult::Rejected) {
        return refuse(kRejectedMessage);
    }
    try {
        parts.book->addAccount(parts.vault, userName, password);
    } catch (const StoreError& error) {
        return refuse(error.what());
    } catch (const std::runtime_error& error) { // the key file could not be made
        return refuse(error.what());
    }
    // Said only after the storing has succeeded, because the message tells the seller that the
    // password is already saved.
    if (signedIn == SignInResult::NetworkFailure) {
        // Stored all the same: the seller may add accounts offline; the run's sign-in checks it.
        ui.showMessage(UncheckedPasswordMessage(userName), {}, stop);
    }
    return true;
}

bool ChangePassword(const AccountParts& parts, const std::string& userName, const std::string& password,
                    std::stop_token stop) {
    UiPort& ui = parts.ui;
    auto refuse = [&](const std::string& message) {
        ui.showMessage(message, {}, stop);
        return false;
    };
    if (const auto problem = FieldProblem(userName, password)) {
        return refuse(*problem);
    }
    // The database is checked before the sign-in, so no request goes out for a password that could
    // not be stored.
    if (!parts.store || !parts.book) {
        return refuse(DatabaseMissingMessage());
    }
    const SignInResult signedIn = parts.marketplace.signIn(userName, password, stop);
    // As when adding, a stop ends the change silently and the old password stays.
    if (stop.stop_requested()) {
        return false;
    }
    if (signedIn == SignInResult::Rejected) {
        return refuse(kRejectedMessage);
    }
    try {
        parts.book->changePassword(parts.vault, userName, password);
    } catch (const std::runtime_error& error) { // StoreError, or the key file could not be made
        return refuse(error.what());
    }
    // The new password is stored in both cases, so the result is true either way; the message
    // alone tells whether the marketplace has confirmed it.
    ui.showMessage(signedIn == SignInResult::NetworkFailure ? UncheckedPasswordMessage(userName)
                                                            : PasswordChangedMessage(userName),
                   {}, stop);
    return true;
}

// An exact repeat gets the short message. When "Alice" is stored and "alice" was typed, both
// spellings are named, as the seller would otherwise not see why the name is taken.
std::string DuplicateAccountMessage(const std::string& stored, const std::string& userName) {
    if (stored == userName) {
        return kDuplicateAccountMessage;
    }
    return "已有用户 " + stored + "，" + userName + " 与它只差字母大小写，是同一个账号，不能重复添加";
}

std::string SameAccountsStoredMessage(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string names;
    for (const auto& [first, second] : pairs) {
        // The separator goes before each pair but the first: (A, a) and (B, b) become "A 与 a、B 与
        // b".
        names += (names.empty() ? "" : "、") + first + " 与 " + second;
    }
    return "数据库中有只差字母大小写的用户：" + names +
           "。它们是同一个账号，每条信息会被重发两次，请在设置管理中删除其中一个";
}

std::string PasswordChangedMessage(const std::string& userName) {
    return "已修改用户 " + userName + " 的密码，其信息和计划时间不变";
}

std::string UncheckedPasswordMessage(const std::string& userName) {
    return "网络连接失败，未能验证用户 " + userName +
           " 的密码，已先保存；每天重发时会用它登录，密码不对时请用“修改密码”更正";
}

namespace {
// Shared by the questions and the message after clearing, so that the seller reads the same
// account and number before and after.
std::string OffersOf(const std::string& userName, std::size_t offerCount) {
    return userName + " 的 " + std::to_string(offerCount) + " 条信息及其计划时间";
}
} // namespace

std::string ClearOffersQuestion(const std::string& userName, std::size_t offerCount) {
    return "将删除 " + OffersOf(userName, offerCount) + "。\n确定要清空吗？";
}

std::string OffersClearedMessage(const std::string& userName, std::size_t offerCount) {
    return "已删除 " + OffersOf(userName, offerCount);
}

std::string DeleteAccountQuestion(const std::string& userName, std::size_t offerCount) {
    return "将删除 " + OffersOf(userName, offerCount) + "，并删除用户 " + userName + "。\n确定要删除吗？";
}

std::string AccountDeletedMessage(const std::string& userName, std::size_t offerCount) {
    return "已删除用户 " + userName + " 及其 " + std::to_string(offerCount) + " 条信息";
}

// The name goes to the book as given, without trimming, so callers must pass it as it is stored.
bool DeleteAccount(const AccountParts& parts, const std::string& userName) {
    return RunBookStep(parts, [&](OfferBook& book) { book.deleteAccount(userName); });
}

bool ClearAccountOffers(const AccountParts& parts, const std::string& userName) {
    return RunBookStep(parts, [&](OfferBook& book) { book.clearOffers(userName); });
}

} // namespace vemto
