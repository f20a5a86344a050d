#pragma once

#include <map>
#include <mutex>
#include <string>

namespace vemto {

// The accounts whose sign-in the marketplace refused, each resting for the rest of that day: no
// run signs it in again that day with the password it refused, since every further refused
// sign-in brings the account nearer to a lock by the marketplace. A new password (the user edited
// it) or the user's own repost ends the rest. Safe for any thread.
class SignInRests {
public:
    // The account's sign-in with password was refused; it rests for day ("%Y-%m-%d").
    void rest(const std::string& userName, const std::string& password, const std::string& day);
    // Whether the account rests on day with that password.
    bool resting(const std::string& userName, const std::string& password, const std::string& day) const;
    // The user acts for the account (reposts now): its sign-in is allowed again.
    void lift(const std::string& userName);

private:
    struct Rest {
        std::string password;
        std::string day;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Rest> rests_;
};

} // namespace vemto
