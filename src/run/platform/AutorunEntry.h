#pragma once

#include <filesystem>

namespace vemto {

// The entry that starts the program when the user logs on.
class AutorunEntry {
public:
    virtual ~AutorunEntry() = default;
    // Writes the entry for the program file; false when it cannot be written.
    virtual bool write(const std::filesystem::path& program) = 0;
    // Removes the entry (its absence is no error); false when the place cannot be opened.
    virtual bool remove() = 0;
};

// The message shown when the entry cannot be written or removed.
inline constexpr const char* kAutorunFailedMessage = "写注册表失败，程序将不能自动运行";

} // namespace vemto
