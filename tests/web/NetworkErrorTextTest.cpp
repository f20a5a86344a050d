#include "web/NetworkErrorText.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

TEST(NetworkErrorTextTest, CommonFailuresHaveShortChineseTexts) {
    const std::vector<std::pair<CURLcode, std::string>> cases = {
        {CURLE_OPERATION_TIMEDOUT, "网络错误：连接超时"},
        {CURLE_COULDNT_RESOLVE_HOST, "网络错误：找不到服务器"},
        {CURLE_COULDNT_CONNECT, "网络错误：无法连接到服务器"},
        {CURLE_RECV_ERROR, "网络错误：连接被中断"},
        {CURLE_GOT_NOTHING, "网络错误：服务器没有应答"},
        {CURLE_SSL_CONNECT_ERROR, "网络错误：安全连接（TLS）失败"},
        {CURLE_SSL_CACERT_BADFILE, "网络错误：安全连接（TLS）失败"},
        {CURLE_PEER_FAILED_VERIFICATION, "网络错误：服务器证书无效"},
        // The texts the program has always had for these.
        {CURLE_SEND_ERROR, "网络错误－无法发送请求报头"},
        {CURLE_TOO_MANY_REDIRECTS, "网络错误－重定向次数过多"},
        {CURLE_UNSUPPORTED_PROTOCOL, "非法的URL"},
        // No row of its own: the code, never a text of another failure.
        {CURLE_TFTP_NOTFOUND, "网络错误（错误代码 68）"},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(NetworkErrorText(code), text) << code;
    }
}

// Latin letters only in the abbreviations that Chinese texts use too.
TEST(NetworkErrorTextTest, NoCodeGivesAnEnglishText) {
    for (int code = CURLE_OK + 1; code < CURL_LAST; ++code) {
        const std::string text = NetworkErrorText(static_cast<CURLcode>(code));
        std::string word;
        for (const char c : text + " ") {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
                word += c;
            } else if (!word.empty()) {
                EXPECT_TRUE(word == "URL" || word == "TLS") << code << ": " << text;
                word.clear();
            }
        }
        EXPECT_LE(text.size(), 60u) << code << ": " << text;
    }
}

} // namespace
} // namespace vemto
