/*
 * Turns an HTTP status into the message shown for it, by a linear search through a fixed table
 * with a fallback that carries the number.
 */
#include "web/StatusTable.h"

#include <array>
#include <utility>

namespace vemto {

namespace {
// The array size has to match the number of rows. A missing row would leave a pair of 0 and a null
// text at the end, and a lookup of status 0 would then build a string from null.
constexpr std::array<std::pair<long, const char*>, 26> kStatusTexts{{
    {100, "客户方错误-继续 [Continue]"},
    {101, "客户方错误-交换协议 [witching Protocols]"},
    {400, "错误请求 [Bad Request]"},
    {401, "网页需要验证信息 [Unauthorized]"},
    {402, "网页需要付费 [Payment Required]"},
    {403, "禁止访问 [Forbidden]"},
    {404, "没有找到网页 [Not Found]"},
    {405, "不允许Http访问该文件 [Method Not Allowed]"},
    {406, "该文件不允许访问 [Not Acceptable]"},
    {407, "该文件需要代理认证 [Proxy Authentication Required]"},
    {408, "对该文件请求超时 [Request Time-out]"},
    {409, "对该文件访问冲突 [Conflict]"},
    {410, "对该文件访问失败 [Gone]"},
    {411, "该文件需要长度信息 [Length Required]"},
    {412, "请求条件失败 [Precondition Failed]"},
    {413, "请求文件实体太大 [Request Entity Too Large]"},
    {414, "请求的URI太长 [Request-URI Too Large]"},
    {415, "不支持媒体类型 [Unsupported Media Type]"},
    {416, "队列请求失败 [Requested range not satisfiable]"},
    {417, "预期失败 [Expectation Failed]"},
    {500, "服务器内部错误 [Internal Server Error]"},
    {501, "未实现请求 [Not Implemented]"},
    {502, "网关失败 [Bad Gateway]"},
    {503, "没有找到服务器 [Service Unavailable]"},
    {504, "网关超时 [Gateway Time-out]"},
    {505, "服务器不支持系统使用的HTTP版本 [HTTP Version not supported]"},
}};
} // namespace

std::string StatusErrorText(long status) {
    for (const auto& [code, text] : kStatusTexts) {
        if (code == status) {
            return text;
        }
    }
    // A code without a row, such as 418, gives "未知的反馈代码 [418]".
    return "未知的反馈代码 [" + std::to_string(status) + "]";
}

} // namespace vemto
