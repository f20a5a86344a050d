#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vemto {

// Keeps a second program (the window or "vemto-cli run") from doing the daily work on the
// same database at the same time: an exclusive lock on a file in the database's folder,
// held for the life of this object and released by the system if the program dies.
class DatabaseLock {
public:
    // Takes the lock for database, or nothing when another program holds it.
    static std::optional<DatabaseLock> acquire(const std::filesystem::path& database);
    ~DatabaseLock();
    DatabaseLock(DatabaseLock&& other) noexcept;
    DatabaseLock& operator=(DatabaseLock&&) = delete;
    DatabaseLock(const DatabaseLock&) = delete;

    static std::filesystem::path lockFileOf(const std::filesystem::path& database);
    // Why no lock file can be made at lockFile (a read-only or missing folder), or nothing.
    static std::optional<std::string> lockFileProblem(const std::filesystem::path& lockFile);

private:
    // The open lock file: a file descriptor (DatabaseLockPosix.cpp) or a HANDLE
    // (DatabaseLockWindows.cpp); -1 when there is none.
    using Handle = std::intptr_t;
    explicit DatabaseLock(Handle handle) : handle_(handle) {}
    Handle handle_ = -1;
};

// The message shown when acquire() gave nothing: that another program holds the lock, or that
// no lock file can be made beside the database, and why.
std::string DatabaseBusyMessage(const std::filesystem::path& database);

} // namespace vemto
