#include "app/AccountActions.h"

#include "app/VemtoCore.h"
#include "store/UserTable.h"

#include <algorithm>

namespace vemto {

namespace {

std::size_t CharacterCount(const std::string& utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8) {
        count += (c & 0xC0) != 0x80;
    }
    return count;
}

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

} // namespace

bool AddAccount(const AccountParts& parts, const std::string& userName, const std::string& password,
                std::stop_token stop) {
    UiPort& ui = parts.ui;
    auto refuse = [&](const std::string& message) {
        ui.showMessage(message, {}, stop);
        return false;
    };
    if (userName.empty()) {
        return refuse("用户名不允许为空");
    }
    if (password.empty()) {
        return refuse("密码不允许为空");
    }
    if (CharacterCount(userName) > kAccountFieldLimit || CharacterCount(password) > kAccountFieldLimit) {
        return refuse("用户名和密码最多" + std::to_string(kAccountFieldLimit) + "个字符");
    }
    if (!parts.store) {
        return refuse(DatabaseMissingMessage());
    }
    // One account, one worker: the same name twice would repost every offer twice.
    try {
        const std::vector<std::string> stored = UserTable(*parts.store).names();
        if (std::find(stored.begin(), stored.end(), userName) != stored.end() ||
            parts.book->findAccount(userName)) {
            return refuse(kDuplicateAccountMessage);
        }
    } catch (const StoreError& error) {
        return refuse(error.what());
    }
    const SignInResult signedIn = parts.marketplace.signIn(userName, password, stop);
    if (stop.stop_requested()) {
        return false;
    }
    if (signedIn == SignInResult::Rejected) {
        return refuse("用户名密码验证错误，请确认用户名和密码");
    }
    try {
        parts.book->addAccount(parts.vault, userName, password);
    } catch (const StoreError& error) {
        return refuse(error.what());
    } catch (const std::runtime_error& error) { // the key file could not be made
        return refuse(error.what());
    }
    return true;
}

bool DeleteAccount(const AccountParts& parts, const std::string& userName) {
    return RunBookStep(parts, [&](OfferBook& book) { book.deleteAccount(userName); });
}

bool ClearAccountOffers(const AccountParts& parts, const std::string& userName) {
    return RunBookStep(parts, [&](OfferBook& book) { book.clearOffers(userName); });
}

} // namespace vemto
