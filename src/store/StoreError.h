#pragma once

#include <stdexcept>
#include <string>

namespace vemto {

// A failed store operation; what() is the database driver's own text.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Database error: " followed by the store's text.
std::string DatabaseErrorMessage(const StoreError& error);

} // namespace vemto
