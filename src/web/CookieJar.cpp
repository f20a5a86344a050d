/*
 * Hands out copies of a mutex-guarded cookie list and replaces it whole; clear leaves the locking
 * to replace, as the mutex is not recursive.
 */
#include "web/CookieJar.h"

namespace vemto {

std::vector<std::string> CookieJar::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void CookieJar::replace(std::vector<std::string> lines) {
    std::lock_guard lock(mutex_);
    lines_ = std::move(lines);
}

void CookieJar::clear() {
    replace({});
}

bool CookieJar::empty() const {
    std::lock_guard lock(mutex_);
    return lines_.empty();
}

} // namespace vemto
