/*
 * Checks CreatePrivateFile on Windows: the new file's bytes and access list, its refusal to
 * replace an existing file, and its exception when the folder cannot be made. The helpers read
 * results back on their own, bytes through a stream and permissions as SDDL text through the Win32
 * security functions. The expected access list is built from the running user's SID, so the test
 * is not tied to one account.
 */
#include "store/PrivateFile.h"
#include "support/TempDir.h"

#include <aclapi.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sddl.h>
#include <windows.h>

namespace vemto {
namespace {

std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The SID of this process's user as text ("S-1-5-21-...").
std::wstring CurrentUserSid() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD size = 0;
    // With no buffer this call only reports the size needed; the second call fills the buffer.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    GetTokenInformation(token, TokenUser, user.data(), size, &size);
    CloseHandle(token);
    wchar_t* text = nullptr;
    // The SID pointer leads into the user buffer, so that vector must stay alive until the
    // conversion is done.
    ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text);
    std::wstring sid = text ? text : L"";
    LocalFree(text);
    return sid;
}

// The access list of a file as SDDL text, e.g. "D:P(A;;FA;;;S-1-5-21-...)".
std::wstring AccessList(const std::filesystem::path& file) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        // This text can never equal an SDDL string, so a failed read shows up as a mismatch in the
        // test.
        return L"(unreadable)";
    }
    wchar_t* text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                         DACL_SECURITY_INFORMATION, &text, nullptr);
    std::wstring sddl = text ? text : L"";
    LocalFree(text);
    // GetNamedSecurityInfoW allocates the descriptor and leaves the caller to free it with
    // LocalFree.
    LocalFree(descriptor);
    return sddl;
}

TEST(PrivateFileWindows, TheUserAloneMayOpenTheKeyFile) {
    test::TempDir dir;
    const auto file = dir / "配置" / "secret.key"; // its folder is made, with a Chinese name
    // The explicit length keeps the embedded zero: 3 + 1 + 5 = 9 bytes, where a plain literal
    // would stop after "key".
    ASSERT_TRUE(CreatePrivateFile(file, std::string("key\0bytes", 9)));
    EXPECT_EQ(Contents(file), std::string("key\0bytes", 9));
    // Protected (nothing inherited from the folder), one entry: full access for this user.
    EXPECT_EQ(AccessList(file), L"D:P(A;;FA;;;" + CurrentUserSid() + L")");
}

TEST(PrivateFileWindows, AnExistingFileIsLeftAsItIs) {
    test::TempDir dir;
    const auto file = dir / "secret.key";
    std::ofstream(file, std::ios::binary) << "made first by another program";
    EXPECT_FALSE(CreatePrivateFile(file, "new"));
    EXPECT_EQ(Contents(file), "made first by another program");
}

TEST(PrivateFileWindows, AFolderThatCannotBeMadeIsAnErrorWithThePath) {
    test::TempDir dir;
    // The temporary stream closes at the end of this statement, leaving a regular file where the
    // next call needs a folder.
    std::ofstream(dir / "blocked") << "a file where the folder should be";
    try {
        CreatePrivateFile(dir / "blocked" / "secret.key", "key");
        // Reached only when nothing was thrown; an exception not derived from std::runtime_error
        // misses the handler and also fails the test.
        FAIL() << "expected an error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("cannot create the key file"), std::string::npos)
            << error.what();
    }
}

} // namespace
} // namespace vemto
