#pragma once

#include <filesystem>

namespace vemto {

// The database's file name; a SQLite database despite its name.
inline constexpr const char* kDatabaseFileName = "Wsvemto.dll";

// The directory of the running program.
std::filesystem::path ProgramDirectory();
// The database file beside the running program.
std::filesystem::path DatabaseFileBesideProgram();

// Creates an empty Vemto database with every table, the daily refresh on. Refuses (std::runtime_error) when
// anything exists at path already, so an existing database is never touched.
void CreateDatabaseFile(const std::filesystem::path& path);

} // namespace vemto
