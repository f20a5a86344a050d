#pragma once

#include "run/platform/PowerControl.h"

namespace vemto {

// Asks the login manager to power off (systemctl poweroff goes through systemd-logind,
// which honours the inhibitor locks of other programs instead of killing them). On Windows
// ExitWindowsEx, unforced, after turning on the shutdown privilege
// (SystemPowerControlPosix.cpp, SystemPowerControlWindows.cpp).
class SystemPowerControl : public PowerControl {
public:
    void powerOff() override;
};

} // namespace vemto
