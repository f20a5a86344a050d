#pragma once

#include "run/platform/AutorunEntry.h"

#include <optional>
#include <string>

namespace vemto {

// The log-on entry of Windows: the value "Vemto" under
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run, holding the quoted program
// path. Tests give a key of their own (never the real Run key).
class RegistryRunEntry : public AutorunEntry {
public:
    static constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    static constexpr const wchar_t* kValueName = L"Vemto";

    explicit RegistryRunEntry(std::wstring key = kRunKey) : key_(std::move(key)) {}

    bool write(const std::filesystem::path& program) override;
    bool remove() override;

    // The value as written ("\"C:\\...\\vemto.exe\""), or nothing when there is none.
    std::optional<std::wstring> value() const;

private:
    std::wstring key_;
};

} // namespace vemto
