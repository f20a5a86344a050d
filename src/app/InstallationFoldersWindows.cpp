/*
 * Reads the program's install folder from its per-user uninstall entry in the registry, and gives
 * the name of the user data folder.
 */
#include "app/InstallationFolders.h"

#include <string>
#include <windows.h>

namespace vemto {

namespace {

// The installer's entry in Apps & features, per user (no administrator needed).
constexpr const wchar_t* kUninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vemto";

} // namespace

std::filesystem::path InstalledProgramDirectory() {
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation", RRF_RT_REG_SZ, nullptr, nullptr,
                     &bytes) != ERROR_SUCCESS ||
        bytes < sizeof(wchar_t)) {
        return {};
    }
    // The first call only measured: "C:\V" reports 10 bytes, its null included, which makes 5
    // characters.
    std::wstring folder(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation", RRF_RT_REG_SZ, nullptr,
                     folder.data(), &bytes) != ERROR_SUCCESS) {
        return {};
    }
    // Cuts at the null, which would otherwise stay in the path.
    folder.resize(wcsnlen(folder.c_str(), folder.size()));
    return std::filesystem::path(folder);
}

std::filesystem::path UserDataFolderName() {
    return "Vemto";
}

} // namespace vemto
