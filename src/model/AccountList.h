#pragma once

#include "model/Account.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>

namespace vemto {

// The in-memory accounts of the running program. Records are only appended, never moved
// or removed, so a position names the same account for the whole run; deleting an account
// leaves an empty record in its place. One lock guards every record and its offers: the
// window, the download, the repost workers and the daily reset all go through it.
class AccountList {
public:
    // Appends an account and returns its position.
    std::size_t append(Account account);
    std::size_t size() const;

    // Runs f(Account&) on the account at position under the lock.
    template <typename F> decltype(auto) with(std::size_t position, F&& f) {
        std::lock_guard lock(mutex_);
        return f(accounts_.at(position));
    }
    template <typename F> decltype(auto) with(std::size_t position, F&& f) const {
        std::lock_guard lock(mutex_);
        return f(accounts_.at(position));
    }
    // Runs f(std::deque<Account>&) on every account under the lock.
    template <typename F> decltype(auto) withAll(F&& f) {
        std::lock_guard lock(mutex_);
        return f(accounts_);
    }
    template <typename F> decltype(auto) withAll(F&& f) const {
        std::lock_guard lock(mutex_);
        return f(accounts_);
    }

    // A copy of the account at position.
    Account copyOf(std::size_t position) const;
    // Position of the first account whose user name equals name exactly.
    std::optional<std::size_t> find(std::string_view userName) const;

private:
    mutable std::mutex mutex_;
    std::deque<Account> accounts_;
};

} // namespace vemto
