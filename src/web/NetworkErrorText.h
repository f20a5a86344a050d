#pragma once

#include <curl/curl.h>
#include <string>

namespace vemto {

// The short Chinese text that a message shows for a failed exchange, such as
// "网络错误：连接超时". libcurl's own English text is for the detail field only
// (HttpAnswer::errorText, PageFetcher::LastErrorDetail).
std::string NetworkErrorText(CURLcode code);

} // namespace vemto
