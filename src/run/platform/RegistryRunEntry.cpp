/*
 * Each method opens the key with only the access it needs, works on the one named value and closes
 * the handle before it returns. Only writing creates a missing key.
 */
#include "run/platform/RegistryRunEntry.h"

#include <windows.h>

namespace vemto {

namespace {

// The key, opened (and made when missing) for the given access; nullptr when that fails.
HKEY OpenKey(const std::wstring& key, REGSAM access, bool create) {
    HKEY handle = nullptr;
    const LSTATUS status = create ? RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, access,
                                                    nullptr, &handle, nullptr)
                                  : RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, access, &handle);
    return status == ERROR_SUCCESS ? handle : nullptr;
}

} // namespace

bool RegistryRunEntry::write(const std::filesystem::path& program) {
    const HKEY key = OpenKey(key_, KEY_SET_VALUE, true);
    if (!key) {
        return false;
    }
    // Quoted: the command line of a path with spaces would otherwise stop at the first one.
    const std::wstring command = L"\"" + program.wstring() + L"\"";
    // The registry counts bytes and wants the terminating null of a REG_SZ included: 10 characters
    // of two bytes each give (10 + 1) * 2 = 22.
    const auto bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
    const LSTATUS status =
        RegSetValueExW(key, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()), bytes);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool RegistryRunEntry::remove() {
    const HKEY key = OpenKey(key_, KEY_SET_VALUE, false);
    if (!key) {
        return true; // no key, so no entry
    }
    const LSTATUS status = RegDeleteValueW(key, kValueName);
    RegCloseKey(key);
    // A value that is already gone counts as removed, so removing twice succeeds both times.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

std::optional<std::wstring> RegistryRunEntry::value() const {
    const HKEY key = OpenKey(key_, KEY_QUERY_VALUE, false);
    if (!key) {
        return std::nullopt;
    }
    DWORD type = 0;
    DWORD bytes = 0;
    std::optional<std::wstring> text;
    // The first query passes no buffer and learns only type and size; a value of another type is
    // reported as no entry.
    if (RegQueryValueExW(key, kValueName, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
        type == REG_SZ) {
        // Registry strings may be stored without their null, so one spare character guarantees it:
        // 22 bytes give a buffer of 12 characters.
        std::wstring buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        // bytes still holds the size from the first query and bounds this read; a value that has
        // grown since then makes the call fail, and nothing is returned.
        if (RegQueryValueExW(key, kValueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()),
                             &bytes) == ERROR_SUCCESS) {
            // Cuts at the first null, so neither the stored terminator nor the spare character
            // ends up in the text.
            buffer.resize(wcsnlen(buffer.c_str(), buffer.size()));
            text = buffer;
        }
    }
    RegCloseKey(key);
    return text;
}

} // namespace vemto
