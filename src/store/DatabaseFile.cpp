/*
 * Finds the database beside the program and creates a new one. Creation runs in two stages: a
 * plain SQLite connection makes the tables and is closed, then LocalStore opens the file to store
 * the first setting. If either stage reports its failure, the file is removed, because one left
 * behind would make the next attempt refuse.
 */
#include "store/DatabaseFile.h"

#include "store/DailyRefreshSetting.h"
#include "store/SchemaSql.h"
#include "system/PathText.h"
#include "system/SystemEnvironment.h"

#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace vemto {

std::filesystem::path ProgramDirectory() {
    const auto exe = RunningProgramFile();
    // Falls back to the current directory when the program's own path is unknown.
    return exe.empty() ? std::filesystem::current_path() : exe.parent_path();
}

std::filesystem::path DatabaseFileBesideProgram() {
    return ProgramDirectory() / kDatabaseFileName;
}

void CreateDatabaseFile(const std::filesystem::path& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // existing.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        throw std::runtime_error(PathToUtf8(path) + " already exists; it is left untouched");
    }
    sqlite3* db = nullptr;
    // SQLITE_OPEN_EXCLUSIVE is not honoured by every VFS, so the existence test above stays.
    if (sqlite3_open_v2(PathToUtf8(path).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // The message belongs to the connection, so it is copied before the close. SQLite usually
        // hands out a connection even when opening fails, and closing a null one does nothing.
        std::string text = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("cannot create " + PathToUtf8(path) + ": " + text);
    }
    char* error = nullptr;
    const std::string script = std::string("BEGIN;") + SchemaSql() + "COMMIT;";
    const int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error);
    std::string text = error ? error : "";
    sqlite3_free(error);
    if (rc == SQLITE_OK) {
        // SQLite cannot switch to WAL inside a transaction, so this waits until the script has
        // committed.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    }
    // Closed before the removal below, since Windows does not delete a file that SQLite still
    // holds open.
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        std::filesystem::remove(path, ec);
        throw std::runtime_error("cannot create the tables in " + PathToUtf8(path) + ": " + text);
    }
    // A new database refreshes its offers every day; one of an earlier version keeps its habits.
    try {
        SaveDailyRefreshSetting(*LocalStore::open(path), {.on = true});
    } catch (const StoreError& error) {
        std::filesystem::remove(path, ec);
        throw std::runtime_error("cannot store the settings in " + PathToUtf8(path) + ": " + error.what());
    }
}

} // namespace vemto
