#pragma once

#include <string>

namespace vemto {

// The marketplace's host (and port, if any) used in every marketplace address.
// Default "china.alibaba.com"; the environment variable VEMTO_MARKETPLACE_HOST overrides it,
// which is how tests and demos point Vemto at a local marketplace such as 127.0.0.1:8080.
std::string MarketplaceHost();

// The support site named in the window's caption and in several messages.
// Default "www.vemto.cn"; VEMTO_SUPPORT_SITE overrides it.
std::string SupportSiteAddress();

} // namespace vemto
