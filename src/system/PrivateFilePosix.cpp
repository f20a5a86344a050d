/*
 * Creates the file, writes it and syncs it to the disk, and removes it again if either step fails.
 */
#include "system/PrivateFile.h"

#include "system/PathText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vemto {

bool CreatePrivateFile(const std::filesystem::path& file, std::string_view contents) {
    std::error_code ec;
    // A failure here is not thrown; a folder that is still missing makes the open below fail.
    std::filesystem::create_directories(file.parent_path(), ec);
    ::chmod(file.parent_path().c_str(), 0700);
    // O_EXCL makes the existence check and the creation one step, so of two programs only one
    // creates the file.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) {
            return false;
        }
        throw std::runtime_error("cannot create the key file " + PathToUtf8(file) + ": " +
                                 std::strerror(errno));
    }
    const bool written =
        ::write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!written || !synced) {
        // A partial file left behind would make the next call return false.
        std::filesystem::remove(file, ec);
        throw std::runtime_error("cannot write the key file " + PathToUtf8(file));
    }
    return true;
}

} // namespace vemto
