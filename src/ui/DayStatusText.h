#pragma once

#include "app/DayStatus.h"
#include "store/HistoryTable.h"

#include <QString>
#include <cstdint>

namespace vemto {

// The texts that show where the day stands: the window's status line, the tray icon's tooltip
// and the notification at the end of a run.
QString StatusLine(const DayStatus& status, bool running);
QString TrayToolTip(const DayStatus& status, bool running);
QString RunEndSummary(const DayStatus& status);

// An attempt's result, why, and lateness as the window shows them.
QString OutcomeText(RepostOutcome outcome);
QString DetailText(RepostOutcome outcome, const std::string& detail);
QString LateText(std::int64_t secondsLate);

} // namespace vemto
