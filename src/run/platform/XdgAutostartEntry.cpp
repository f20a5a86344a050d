#include "run/platform/XdgAutostartEntry.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace vemto {

namespace {

// Quotes a path for the Exec key of a desktop entry. Inside double quotes the characters
// " ` $ and \ take a backslash, and the key's value is unescaped once more before that
// quoting is read: a backslash before " ` $ is written twice, a literal backslash four times.
// A % is doubled (field codes).
std::string QuoteExecArgument(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '\\') {
            quoted += R"(\\\\)";
        } else if (c == '"' || c == '`' || c == '$') {
            quoted += R"(\\)";
            quoted += c;
        } else if (c == '%') {
            quoted += "%%";
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

} // namespace

XdgAutostartEntry::XdgAutostartEntry(std::filesystem::path autostartDir) : dir_(std::move(autostartDir)) {}

std::filesystem::path XdgAutostartEntry::defaultDirectory() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "autostart";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".config" / "autostart";
}

bool XdgAutostartEntry::write(const std::filesystem::path& program) {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    const auto temporary = dir_ / "vemto.desktop.tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Vemto\n"
               "Comment=Reposts marketplace offers at their planned times\n"
               "Exec="
            << QuoteExecArgument(program.string())
            << "\n"
               "X-GNOME-Autostart-enabled=true\n";
        if (!out.flush()) {
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, entryFile(), ec);
    return !ec;
}

bool XdgAutostartEntry::remove() {
    std::error_code ec;
    if (!std::filesystem::exists(entryFile(), ec)) {
        return !ec;
    }
    return std::filesystem::remove(entryFile(), ec) && !ec;
}

} // namespace vemto
