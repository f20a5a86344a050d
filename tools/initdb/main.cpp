// vemto-initdb [PATH]: creates an empty Vemto database. Without PATH it creates the database
// that the programs use when none is named (app/DataLocation.h): Wsvemto.dll beside the
// program, or the per-user one of an installed Vemto. An existing file is never touched.
#include "app/DataLocation.h"
#include "store/DatabaseFile.h"
#include "system/PathText.h"
#include "system/SystemEnvironment.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    vemto::UseUtf8Console();
    const std::vector<std::string> args = vemto::ProgramArguments(argc, argv);
    if (args.size() > 1 || (args.size() == 1 && (args[0] == "--help" || args[0] == "-h"))) {
        std::cerr << "usage: vemto-initdb [PATH]\n"
                     "Creates an empty Vemto database at PATH (default: Wsvemto.dll beside the program, or\n"
                     "for an installed Vemto $XDG_DATA_HOME/vemto/Wsvemto.dll, ~/.local/share/vemto).\n"
                     "An existing file is left untouched.\n";
        return args.size() == 1 ? 0 : 2;
    }
    const vemto::DatabaseLocation location = args.size() == 1
                                                 ? vemto::DatabaseLocation{vemto::PathFromUtf8(args[0])}
                                                 : vemto::DefaultDatabaseLocation();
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
    std::cout << "created " << vemto::PathToUtf8(path) << '\n';
    return 0;
}
