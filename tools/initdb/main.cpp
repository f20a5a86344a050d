// vemto-initdb [PATH]: creates an empty Vemto database. Without PATH it creates the database
// that the programs use when none is named (app/DataLocation.h): Wsvemto.dll beside the
// program, or the per-user one of an installed Vemto. An existing file is never touched.
#include "app/DataLocation.h"
#include "store/DatabaseFile.h"

#include <cstring>
#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))) {
        std::cerr << "usage: vemto-initdb [PATH]\n"
                     "Creates an empty Vemto database at PATH (default: Wsvemto.dll beside the program, or\n"
                     "for an installed Vemto $XDG_DATA_HOME/vemto/Wsvemto.dll, ~/.local/share/vemto).\n"
                     "An existing file is left untouched.\n";
        return argc == 2 ? 0 : 2;
    }
    const vemto::DatabaseLocation location =
        argc == 2 ? vemto::DatabaseLocation{argv[1]} : vemto::DefaultDatabaseLocation();
    const std::filesystem::path& path = location.file;
    try {
        std::error_code ec;
        if (location.perUser && !std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
            vemto::PrepareDatabase(location); // with its folder
        } else {
            vemto::CreateDatabaseFile(path);
        }
    } catch (const std::exception& error) {
        std::cerr << "vemto-initdb: " << error.what() << '\n';
        return 1;
    }
    std::cout << "created " << path.string() << '\n';
    return 0;
}
