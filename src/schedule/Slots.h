#pragma once

#include <string>
#include <vector>

namespace vemto {

// The planned times of one computation, slot k for the k-th offer of its scope, as time texts.
using Slots = std::vector<std::string>;

} // namespace vemto
