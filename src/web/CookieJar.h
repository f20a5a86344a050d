#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace vemto {

// The cookies of one account's sign-in, as libcurl lists them (one Netscape cookie-file line
// each). Every request made for the account starts with these cookies and leaves the ones its
// answers set here. The values are secrets: they are never logged, shown or stored.
class CookieJar {
public:
    std::vector<std::string> lines() const;
    void replace(std::vector<std::string> lines);
    void clear();
    bool empty() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace vemto
