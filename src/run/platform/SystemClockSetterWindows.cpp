#include "run/platform/SystemClockSetter.h"

#include "run/platform/WindowsPrivilege.h"

#include <windows.h>

namespace vemto {

namespace {

// 100-nanosecond intervals between 1601-01-01 (FILETIME's start) and 1970-01-01.
constexpr long long kFileTimeOfUnixEpoch = 116444736000000000LL;

} // namespace

void SystemClockSetter::setClock(TimePoint t) {
    const auto ticks = std::chrono::duration_cast<std::chrono::duration<long long, std::ratio<1, 10000000>>>(
                           t.time_since_epoch())
                           .count() +
                       kFileTimeOfUnixEpoch;
    ULARGE_INTEGER value{};
    value.QuadPart = static_cast<ULONGLONG>(ticks);
    const FILETIME utc{value.LowPart, value.HighPart};
    SYSTEMTIME utcTime{};
    SYSTEMTIME localTime{};
    // The local time of Windows' own zone, the one SetLocalTime converts back with.
    if (!FileTimeToSystemTime(&utc, &utcTime) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &utcTime, &localTime) ||
        !EnableWindowsPrivilege(L"SeSystemtimePrivilege")) { // SE_SYSTEMTIME_NAME
        return;                                              // silent on failure
    }
    SetLocalTime(&localTime);
}

} // namespace vemto
