#include "system/DatabaseLock.h"

#include <system_error>
#include <windows.h>

namespace vemto {

namespace {

HANDLE OpenLockFile(const std::filesystem::path& lockFile) {
    // Shared opening: only the byte range lock below is exclusive. Not inherited by children.
    return CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

std::optional<DatabaseLock> DatabaseLock::acquire(const std::filesystem::path& database) {
    const HANDLE file = OpenLockFile(lockFileOf(database));
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    // The first byte, exclusively and without waiting; the system releases it when the
    // handle is closed or the program dies, like flock on Linux.
    OVERLAPPED start{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start)) {
        CloseHandle(file);
        return std::nullopt;
    }
    return DatabaseLock(reinterpret_cast<Handle>(file));
}

DatabaseLock::~DatabaseLock() {
    if (handle_ != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(handle_)); // releases the lock
    }
}

std::optional<std::string> DatabaseLock::lockFileProblem(const std::filesystem::path& lockFile) {
    const HANDLE file = OpenLockFile(lockFile);
    if (file == INVALID_HANDLE_VALUE) {
        // The portable condition's words ("No such file or directory"), as on Linux.
        return std::system_category().default_error_condition(static_cast<int>(GetLastError())).message();
    }
    CloseHandle(file);
    return std::nullopt;
}

} // namespace vemto
