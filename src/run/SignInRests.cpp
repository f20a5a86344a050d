/*
 * Keeps at most one rest per user name behind a mutex. A later refusal overwrites the earlier one,
 * and since a query compares both day and password, an outdated rest simply stops matching and
 * needs no clean-up.
 */
#include "run/SignInRests.h"

namespace vemto {

void SignInRests::rest(const std::string& userName, const std::string& password, const std::string& day) {
    std::lock_guard lock(mutex_);
    rests_[userName] = Rest{password, day};
}

bool SignInRests::resting(const std::string& userName, const std::string& password,
                          const std::string& day) const {
    std::lock_guard lock(mutex_);
    const auto found = rests_.find(userName);
    return found != rests_.end() && found->second.day == day && found->second.password == password;
}

void SignInRests::lift(const std::string& userName) {
    std::lock_guard lock(mutex_);
    rests_.erase(userName);
}

} // namespace vemto
