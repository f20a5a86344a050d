/*
 * Reads each address from the environment at every call, with a built-in default.
 */
#include "model/Settings.h"

#include <cstdlib>

namespace vemto {

namespace {
std::string FromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return (value && *value) ? value : fallback;
}
} // namespace

std::string MarketplaceHost() {
    return FromEnvironment("VEMTO_MARKETPLACE_HOST", "china.alibaba.com");
}

std::string SupportSiteAddress() {
    return FromEnvironment("VEMTO_SUPPORT_SITE", "www.vemto.cn");
}

} // namespace vemto
