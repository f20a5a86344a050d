#pragma once

#include <string>
#include <string_view>

namespace fakemarket {

// The marketplace speaks GBK; the fixture and the record are UTF-8.
std::string ToGbk(std::string_view utf8);
std::string FromGbk(std::string_view gbk);

} // namespace fakemarket
