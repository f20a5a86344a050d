#pragma once

#include "run/platform/AutorunEntry.h"

#include <memory>

namespace vemto {

// This user's log-on entry as the system keeps it: an XDG autostart file on Linux desktops
// (UserAutorunEntryPosix.cpp), the value "Vemto" under the user's Run key on Windows
// (UserAutorunEntryWindows.cpp). Tests make entries of their own in folders or keys of theirs.
std::unique_ptr<AutorunEntry> MakeUserAutorunEntry();

} // namespace vemto
