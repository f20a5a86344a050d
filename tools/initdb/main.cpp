// vemto-initdb [PATH]: creates an empty Vemto database. Without PATH it creates
// Wsvemto.dll beside the vemto program. An existing file is never touched.
#include "store/DatabaseFile.h"

#include <cstring>
#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))) {
        std::cerr
            << "usage: vemto-initdb [PATH]\n"
               "Creates an empty Vemto database at PATH (default: Wsvemto.dll beside the vemto program).\n"
               "An existing file is left untouched.\n";
        return argc == 2 ? 0 : 2;
    }
    const std::filesystem::path path =
        argc == 2 ? std::filesystem::path(argv[1]) : vemto::DatabaseFileBesideProgram();
    try {
        vemto::CreateDatabaseFile(path);
    } catch (const std::exception& error) {
        std::cerr << "vemto-initdb: " << error.what() << '\n';
        return 1;
    }
    std::cout << "created " << path.string() << '\n';
    return 0;
}
