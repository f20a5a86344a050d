#pragma once

namespace vemto {

// Turns on one privilege of this process's token (SE_SHUTDOWN_NAME, SE_SYSTEMTIME_NAME): Windows
// gives them to the user disabled, and a call that needs one fails until it is turned on.
// False when the user does not hold it at all.
bool EnableWindowsPrivilege(const wchar_t* name);

} // namespace vemto
