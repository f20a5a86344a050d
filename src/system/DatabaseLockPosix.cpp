/*
 * Holds the lock as an flock on an open descriptor, which the object owns until its destructor
 * closes it.
 */
#include "system/DatabaseLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace vemto {

std::optional<DatabaseLock> DatabaseLock::acquire(const std::filesystem::path& database) {
    // Without O_CLOEXEC a program started from this one would inherit the descriptor and keep the
    // lock alive.
    const int fd = ::open(lockFileOf(database).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return std::nullopt;
    }
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return DatabaseLock(fd);
}

DatabaseLock::~DatabaseLock() {
    // A moved-from object holds -1 and closes nothing.
    if (handle_ >= 0) {
        ::close(static_cast<int>(handle_)); // releases the lock
    }
}

std::optional<std::string> DatabaseLock::lockFileProblem(const std::filesystem::path& lockFile) {
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return std::error_code(errno, std::generic_category()).message();
    }
    ::close(fd);
    return std::nullopt;
}

} // namespace vemto
