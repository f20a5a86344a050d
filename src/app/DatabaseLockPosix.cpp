#include "app/DatabaseLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace vemto {

std::filesystem::path DatabaseLock::lockFileOf(const std::filesystem::path& database) {
    return database.parent_path() / ".vemto.lock";
}

std::optional<DatabaseLock> DatabaseLock::acquire(const std::filesystem::path& database) {
    const int fd = ::open(lockFileOf(database).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return std::nullopt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return DatabaseLock(fd);
}

DatabaseLock::DatabaseLock(DatabaseLock&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

DatabaseLock::~DatabaseLock() {
    if (fd_ >= 0) {
        ::close(fd_); // releases the lock
    }
}

std::string DatabaseBusyMessage(const std::filesystem::path& database) {
    // acquire() also fails when the folder takes no lock file (read-only, gone): say so then,
    // rather than blame a program that does not exist.
    const std::filesystem::path lockFile = DatabaseLock::lockFileOf(database);
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        const std::string reason = std::error_code(errno, std::generic_category()).message();
        return "无法建立数据库的锁文件 " + lockFile.string() + " (" + reason + ")，本程序将退出";
    }
    ::close(fd);
    return "另一个 Vemto 程序正在使用数据库 " + database.string() + "，本程序将退出";
}

} // namespace vemto
