#include "support/TempDir.h"
#include "system/PrivateFile.h"

#include <aclapi.h>
#include <algorithm>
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

// The TOKEN_USER of this process (its SID points into the same buffer).
std::vector<unsigned char> CurrentUser() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    GetTokenInformation(token, TokenUser, user.data(), size, &size);
    CloseHandle(token);
    return user;
}

// Who the file's access list lets in: "user" (this process's user, with full access),
// "system" (the operating system itself), or the SDDL of anyone else.
std::vector<std::string> WhoMayOpen(const std::filesystem::path& file) {
    const std::vector<unsigned char> user = CurrentUser();
    const PSID userSid = reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                              nullptr, &descriptor) != ERROR_SUCCESS ||
        !acl) {
        return {"(no access list)"};
    }
    std::vector<std::string> who;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* ace = nullptr;
        GetAce(acl, i, &ace);
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        const PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) {
            who.push_back("(an entry that is no grant)");
        } else if (EqualSid(sid, userSid)) {
            who.push_back((allowed->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS ? "user" : "user, partly");
        } else if (IsWellKnownSid(sid, WinLocalSystemSid)) {
            who.push_back("system");
        } else {
            wchar_t* text = nullptr;
            ConvertSidToStringSidW(sid, &text);
            who.push_back(text ? std::filesystem::path(text).string() : "?");
            LocalFree(text);
        }
    }
    LocalFree(descriptor);
    return who;
}

bool OthersMayOpen(const std::vector<std::string>& who) {
    return std::any_of(who.begin(), who.end(),
                       [](const std::string& w) { return w != "user" && w != "system"; });
}

TEST(PrivateFileWindows, TheUserAloneMayOpenTheKeyFile) {
    test::TempDir dir;
    const auto file =
        dir / std::filesystem::path(u8"配置") / "secret.key"; // its folder is made, with a Chinese name
    ASSERT_TRUE(CreatePrivateFile(file, std::string("key\0bytes", 9)));
    EXPECT_EQ(Contents(file), std::string("key\0bytes", 9));
    // Full access for the user and nobody else (Wine adds SYSTEM to what it reports).
    const auto who = WhoMayOpen(file);
    EXPECT_NE(std::find(who.begin(), who.end(), "user"), who.end()) << testing::PrintToString(who);
    EXPECT_FALSE(OthersMayOpen(who)) << testing::PrintToString(who);
    // A file made the ordinary way beside it lets others in: the list above is the key file's own.
    std::ofstream(dir / std::filesystem::path(u8"配置") / "plain.txt") << "plain";
    EXPECT_TRUE(OthersMayOpen(WhoMayOpen(dir / std::filesystem::path(u8"配置") / "plain.txt")));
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
    std::ofstream(dir / "blocked") << "a file where the folder should be";
    try {
        CreatePrivateFile(dir / "blocked" / "secret.key", "key");
        FAIL() << "expected an error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("cannot create the key file"), std::string::npos)
            << error.what();
    }
}

} // namespace
} // namespace vemto
