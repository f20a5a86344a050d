#pragma once

#include "run/platform/AutorunEntry.h"

namespace vemto {

// The command line leaves the desktop's log-on entry alone: it belongs to the window, and a
// headless machine starts vemto-cli through its service manager instead.
class UnchangedAutorunEntry : public AutorunEntry {
public:
    bool write(const std::filesystem::path& /*program*/) override { return true; }
    bool remove() override { return true; }
};

} // namespace vemto
