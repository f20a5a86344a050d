/*
 * Puts a fixed prefix before a store error's own text.
 */
#include "store/StoreError.h"

namespace vemto {

std::string DatabaseErrorMessage(const StoreError& error) {
    return std::string("Database error: ") + error.what();
}

} // namespace vemto
