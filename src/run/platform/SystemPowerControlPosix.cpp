/*
 * Hands the request to systemctl through RunProgram and ignores its result.
 */
#include "run/platform/SystemPowerControl.h"

#include "run/platform/RunProgram.h"

namespace vemto {

void SystemPowerControl::powerOff() {
    RunProgram({"systemctl", "poweroff"});
}

} // namespace vemto
