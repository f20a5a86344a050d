#pragma once

#include <string>

namespace vemto {

// The notices held back by a once-a-minute limit (the tray, the group-chat robots), told in one
// message: the notice itself when it is one, else "共 N 条新通知，最近一条：..." with the latest.
inline std::string NoticeSummary(int count, const std::string& latest) {
    return count == 1 ? latest : "共 " + std::to_string(count) + " 条新通知，最近一条：" + latest;
}

} // namespace vemto
