#pragma once

#include "store/LocalStore.h"

#include <optional>
#include <string>
#include <string_view>

namespace vemto {

// The settings added after the original tables (tbl_setting), one text per name. Each operation
// is one statement. Throws StoreError.
class SettingTable {
public:
    explicit SettingTable(LocalStore& store) : store_(store) {}

    // The stored text; nothing when the setting was never stored.
    std::optional<std::string> text(std::string_view name);
    // Stores the text; an empty one removes the setting.
    void setText(std::string_view name, std::string_view value);

private:
    LocalStore& store_;
};

} // namespace vemto
