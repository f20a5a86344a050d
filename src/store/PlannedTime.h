#pragma once

#include <string>
#include <vector>

namespace vemto {

// A planned time of day for one offer of one account.
struct PlannedTime {
    std::string gid;
    std::string userName;
    std::string time; // HH:MM:SS
};

// The planned times that one planning gives, in the order they were computed.
using Plan = std::vector<PlannedTime>;

} // namespace vemto
