/*
 * Copies the stored users into the core's account list, each followed at once by its offers,
 * optionally for one user name only.
 */
#include "cli/StoredAccounts.h"

#include "store/LoadAccountOffers.h"
#include "store/UserTable.h"

namespace vemto {

void LoadStoredAccounts(VemtoCore& core, const std::optional<std::string>& userName) {
    for (const StoredUser& user : ReadStoredUsers(*core.store(), core.vault())) {
        if (userName && user.userName != *userName) {
            continue;
        }
        // The account must be appended first, because its offers are loaded for the position this
        // returns.
        const std::size_t position =
            core.accounts().append(Account{user.userName, user.password.value_or(""), {}, {}});
        LoadAccountOffers(*core.store(), core.accounts(), position, core.ui());
    }
}

} // namespace vemto
