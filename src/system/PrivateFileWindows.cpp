#include "system/PrivateFile.h"

#include "system/PathText.h"

#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>
#include <windows.h>

namespace vemto {

namespace {

std::runtime_error CreateError(const std::filesystem::path& file, DWORD error) {
    return std::runtime_error("cannot create the key file " + PathToUtf8(file) + ": " +
                              std::system_category().message(static_cast<int>(error)));
}

// The TOKEN_USER of this process: the user's SID, which the access list names. Its SID points
// into the same buffer, so the buffer is moved, never copied.
std::vector<unsigned char> CurrentUser() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return {};
    }
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    const bool ok = size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size);
    CloseHandle(token);
    if (!ok) {
        user.clear();
    }
    return user;
}

// A protected access list (nothing inherited from the folder) that lets the user alone in: the
// Windows form of mode 0600. Administrators can still take the file over, as root reads it on
// Linux.
class UserOnlySecurity {
public:
    bool build() {
        user_ = CurrentUser();
        if (user_.empty()) {
            return false;
        }
        PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
        acl_.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid));
        auto* acl = reinterpret_cast<ACL*>(acl_.data());
        return InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION) &&
               AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) &&
               InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
               SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) &&
               SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    }
    SECURITY_ATTRIBUTES* attributes() {
        attributes_ = {sizeof(SECURITY_ATTRIBUTES), &descriptor_, FALSE};
        return &attributes_;
    }

private:
    std::vector<unsigned char> user_;
    std::vector<unsigned char> acl_;
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
};

bool WriteAll(HANDLE handle, std::string_view contents) {
    while (!contents.empty()) {
        DWORD written = 0;
        if (!WriteFile(handle, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) ||
            written == 0) {
            return false;
        }
        contents.remove_prefix(written);
    }
    return true;
}

} // namespace

bool CreatePrivateFile(const std::filesystem::path& file, std::string_view contents) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    UserOnlySecurity security;
    if (!security.build()) {
        throw CreateError(file, GetLastError());
    }
    // The access list is given at creation: there is no moment in which others may open it.
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, security.attributes(), CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
            return false;
        }
        throw CreateError(file, error);
    }
    const bool written = WriteAll(handle, contents);
    const bool flushed = FlushFileBuffers(handle) != 0;
    CloseHandle(handle);
    if (!written || !flushed) {
        std::filesystem::remove(file, ec);
        throw std::runtime_error("cannot write the key file " + PathToUtf8(file));
    }
    return true;
}

} // namespace vemto
