#pragma once

#include <string>

namespace vemto {

// The error text of a failing HTTP status: the table's text for the codes it knows, and for
// any other code a text that names it.
std::string StatusErrorText(long status);

} // namespace vemto
