#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vemto {

// One value bound to a statement parameter: NULL, an integer or a text.
class SqlValue {
public:
    using Storage = std::variant<std::monostate, std::int64_t, std::string>;

    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    template <std::integral T> SqlValue(T value) : value_(static_cast<std::int64_t>(value)) {}
    SqlValue(std::string value) : value_(std::move(value)) {}
    SqlValue(std::string_view value) : value_(std::string(value)) {}
    SqlValue(const char* value) : value_(std::string(value)) {}

    const Storage& storage() const { return value_; }

private:
    Storage value_;
};

using SqlParams = std::vector<SqlValue>;

} // namespace vemto
