#include "model/ChatRobots.h"

#include <algorithm>

namespace vemto {

std::string MaskedSecret(const std::string& secret) {
    if (secret.empty()) {
        return {};
    }
    // Up to the query of a webhook (the host and path say which service it is), else 3 characters.
    const std::size_t query = secret.find('?');
    const std::size_t shown =
        query != std::string::npos ? query + 1 : std::min<std::size_t>(3, secret.size() / 4);
    return secret.substr(0, shown) + "…（" + std::to_string(secret.size()) + " 个字符）";
}

} // namespace vemto
