#include "run/platform/SystemPowerControl.h"

#include "run/platform/WindowsPrivilege.h"

#include <windows.h>

namespace vemto {

void SystemPowerControl::powerOff() {
    // Without EWX_FORCE: programs with unsaved work may still ask, as systemd-logind's
    // inhibitor locks let them on Linux. A failure leaves the computer on.
    if (EnableWindowsPrivilege(L"SeShutdownPrivilege")) { // SE_SHUTDOWN_NAME
        ExitWindowsEx(EWX_POWEROFF, SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_FLAG_PLANNED);
    }
}

} // namespace vemto
