#include "system/DatabaseLock.h"

#include "system/PathText.h"

namespace vemto {

std::filesystem::path DatabaseLock::lockFileOf(const std::filesystem::path& database) {
    return database.parent_path() / ".vemto.lock";
}

DatabaseLock::DatabaseLock(DatabaseLock&& other) noexcept : handle_(other.handle_) {
    other.handle_ = -1;
}

std::string DatabaseBusyMessage(const std::filesystem::path& database) {
    // acquire() also fails when the folder takes no lock file (read-only, gone): say so then,
    // rather than blame a program that does not exist.
    const std::filesystem::path lockFile = DatabaseLock::lockFileOf(database);
    if (const auto problem = DatabaseLock::lockFileProblem(lockFile)) {
        return "无法建立数据库的锁文件 " + PathToUtf8(lockFile) + " (" + *problem + ")，本程序将退出";
    }
    return "另一个 Vemto 程序正在使用数据库 " + PathToUtf8(database) + "，本程序将退出";
}

} // namespace vemto
