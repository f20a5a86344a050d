/*
 * Empties an account record in place; the emptied userName is what isDeleted() tests.
 */
#include "model/Account.h"

namespace vemto {

void Account::clear() {
    userName.clear();
    password.clear();
    offers.clear();
    offers.shrink_to_fit();
    categories.clear();
}

} // namespace vemto
