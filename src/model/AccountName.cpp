/*
 * Decides when two spellings of a user name mean one account. Everything compares through
 * AccountNameKey, which trims and then folds ASCII letters, so a change to the key changes each
 * comparison here. Names of only blanks share the empty key and count as the same.
 */
#include "model/AccountName.h"

#include <map>

namespace vemto {

std::string TrimmedAccountName(std::string_view userName) {
    const std::size_t first = userName.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    // For " Alice " the first kept index is 1 and the last 5, which gives a length of 5.
    return std::string(userName.substr(first, userName.find_last_not_of(" \t") - first + 1));
}

std::string AccountNameKey(std::string_view userName) {
    std::string key = TrimmedAccountName(userName);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a'); // bytes of other UTF-8 characters stay
        }
    }
    return key;
}

bool SameAccountName(std::string_view a, std::string_view b) {
    return AccountNameKey(a) == AccountNameKey(b);
}

std::optional<std::string> SameAccountAmong(const std::vector<std::string>& names,
                                            std::string_view userName) {
    const std::string key = AccountNameKey(userName);
    for (const std::string& name : names) {
        if (AccountNameKey(name) == key) {
            return name;
        }
    }
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> SameAccountPairs(const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::map<std::string, std::string> firstOfKey;
    for (const std::string& name : names) {
        // emplace leaves an existing entry alone, so later spellings pair with the first one:
        // "Bob", "bob", "BOB" give (Bob, bob) and (Bob, BOB), not (bob, BOB).
        const auto [first, inserted] = firstOfKey.emplace(AccountNameKey(name), name);
        if (!inserted) {
            pairs.emplace_back(first->second, name);
        }
    }
    return pairs;
}

} // namespace vemto
