/*
 * Turns a libcurl result code into the short text shown to the person, by looking it up in a fixed
 * table and falling back to a text with the bare number.
 */
#include "web/NetworkErrorText.h"

#include <array>
#include <utility>

namespace vemto {

namespace {

// Codes that call for the same message share one of these texts, so rewording one changes each row
// that uses it.
constexpr const char* kTimedOut = "网络错误：连接超时";
constexpr const char* kNoConnection = "网络错误：无法连接到服务器";
constexpr const char* kBroken = "网络错误：连接被中断";
constexpr const char* kStrangeAnswer = "网络错误：服务器的应答无法识别";
constexpr const char* kTls = "网络错误：安全连接（TLS）失败";
constexpr const char* kBadUrl = "非法的URL";
constexpr const char* kNoSession = "无法与服务器建立连接";

// The size must match the rows. Too small does not compile; too large adds a zero row, CURLE_OK
// with a null text, from which the lookup would build a string.
constexpr std::array<std::pair<CURLcode, const char*>, 33> kErrorTexts{{
    {CURLE_OPERATION_TIMEDOUT, kTimedOut},
    {CURLE_COULDNT_RESOLVE_HOST, "网络错误：找不到服务器"},
    {CURLE_COULDNT_RESOLVE_PROXY, "网络错误：找不到代理服务器"},
    {CURLE_COULDNT_CONNECT, kNoConnection}, // refused, or no route to the host
    {CURLE_PROXY, "网络错误：代理服务器拒绝连接"},
    {CURLE_RECV_ERROR, kBroken}, // mostly a connection reset by the other side
    {CURLE_SEND_ERROR, "网络错误－无法发送请求报头"},
    {CURLE_GOT_NOTHING, "网络错误：服务器没有应答"},
    {CURLE_PARTIAL_FILE, "网络错误：数据接收不完整"},
    {CURLE_WEIRD_SERVER_REPLY, kStrangeAnswer},
    {CURLE_HTTP2, kStrangeAnswer},
    {CURLE_HTTP2_STREAM, kStrangeAnswer},
    {CURLE_HTTP3, kStrangeAnswer},
    {CURLE_BAD_CONTENT_ENCODING, "网络错误：数据编码错误"},
    {CURLE_TOO_MANY_REDIRECTS, "网络错误－重定向次数过多"},
    {CURLE_PEER_FAILED_VERIFICATION, "网络错误：服务器证书无效"},
    {CURLE_SSL_CONNECT_ERROR, kTls},
    {CURLE_SSL_ENGINE_NOTFOUND, kTls},
    {CURLE_SSL_ENGINE_SETFAILED, kTls},
    {CURLE_SSL_CERTPROBLEM, kTls},
    {CURLE_SSL_CIPHER, kTls},
    {CURLE_SSL_ENGINE_INITFAILED, kTls},
    {CURLE_SSL_CACERT_BADFILE, kTls},
    {CURLE_SSL_SHUTDOWN_FAILED, kTls},
    {CURLE_SSL_CRL_BADFILE, kTls},
    {CURLE_SSL_ISSUER_ERROR, kTls},
    {CURLE_SSL_PINNEDPUBKEYNOTMATCH, kTls},
    {CURLE_SSL_INVALIDCERTSTATUS, kTls},
    {CURLE_SSL_CLIENTCERT, kTls},
    {CURLE_UNSUPPORTED_PROTOCOL, kBadUrl},
    {CURLE_URL_MALFORMAT, kBadUrl},
    {CURLE_FAILED_INIT, kNoSession},
    {CURLE_OUT_OF_MEMORY, kNoSession},
}};

} // namespace

std::string NetworkErrorText(CURLcode code) {
    for (const auto& [known, text] : kErrorTexts) {
        if (known == code) {
            return text;
        }
    }
    // A code without a row still gives a message: CURLE_WRITE_ERROR, which is 23, reads "网络错误（错误代码
    // 23）". CURLE_OK has no row either and would come out as an error with number 0, so callers
    // ask only after a failure.
    return "网络错误（错误代码 " + std::to_string(static_cast<int>(code)) + "）";
}

} // namespace vemto
