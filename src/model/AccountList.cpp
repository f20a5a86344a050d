/*
 * Locked access to the accounts. Each method here takes mutex_ itself, and the mutex is not
 * recursive, so none may be called from a function passed to with() or withAll().
 */
#include "model/AccountList.h"

namespace vemto {

std::size_t AccountList::append(Account account) {
    std::lock_guard lock(mutex_);
    accounts_.push_back(std::move(account));
    return accounts_.size() - 1;
}

std::size_t AccountList::size() const {
    std::lock_guard lock(mutex_);
    return accounts_.size();
}

Account AccountList::copyOf(std::size_t position) const {
    std::lock_guard lock(mutex_);
    return accounts_.at(position);
}

std::optional<std::size_t> AccountList::find(std::string_view userName) const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < accounts_.size(); ++i) {
        // Without the isDeleted() test, an empty userName would match a deleted account's record.
        if (!accounts_[i].isDeleted() && accounts_[i].userName == userName) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace vemto
