#include "app/AccountActions.h"

#include "store/LoadAccountOffers.h"
#include "store/UserTable.h"

namespace vemto {

namespace {

std::size_t CharacterCount(const std::string& utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8) {
        count += (c & 0xC0) != 0x80;
    }
    return count;
}

template <typename Step> bool RunStoreStep(VemtoCore& core, Step step) {
    try {
        step(*core.store());
        return true;
    } catch (const StoreError& error) {
        core.ui().showMessage(error.what());
        return false;
    }
}

} // namespace

bool AddAccount(VemtoCore& core, const std::string& userName, const std::string& password) {
    UiPort& ui = core.ui();
    if (userName.empty()) {
        ui.showMessage("用户名不允许为空");
        return false;
    }
    if (password.empty()) {
        ui.showMessage("密码不允许为空");
        return false;
    }
    if (CharacterCount(userName) > kAccountFieldLimit || CharacterCount(password) > kAccountFieldLimit) {
        ui.showMessage("用户名和密码最多" + std::to_string(kAccountFieldLimit) + "个字符");
        return false;
    }
    if (!core.store()) {
        ui.showMessage(DatabaseMissingMessage());
        return false;
    }
    if (core.marketplace().signIn(userName, password) == SignInResult::Rejected) {
        ui.showMessage("用户名密码验证错误，请确认用户名和密码");
        return false;
    }
    try {
        InsertUser(*core.store(), core.vault(), userName, password);
    } catch (const StoreError& error) {
        ui.showMessage(error.what());
        return false;
    } catch (const std::runtime_error& error) { // the key file could not be made
        ui.showMessage(error.what());
        return false;
    }
    core.accounts().append(Account{userName, password, {}, {}});
    return true;
}

bool DeleteAccount(VemtoCore& core, const std::string& userName) {
    if (!core.store() || !RunStoreStep(core, [&](LocalStore& store) { DeleteUserRows(store, userName); })) {
        return false;
    }
    core.accounts().withAll([&](std::deque<Account>& accounts) {
        for (Account& account : accounts) {
            if (!account.isDeleted() && account.userName == userName) {
                account.clear();
            }
        }
    });
    return RunStoreStep(core, [&](LocalStore& store) { DeleteUserOffers(store, userName); });
}

bool ClearAccountOffers(VemtoCore& core, const std::string& userName) {
    if (!core.store() || !RunStoreStep(core, [&](LocalStore& store) { DeleteUserOffers(store, userName); })) {
        return false;
    }
    core.accounts().withAll([&](std::deque<Account>& accounts) {
        for (Account& account : accounts) {
            if (!account.isDeleted() && account.userName == userName) {
                account.offers.clear();
            }
        }
    });
    return true;
}

} // namespace vemto
