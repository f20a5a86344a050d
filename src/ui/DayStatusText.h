#pragma once

#include "app/DayStatus.h"
#include "store/HistoryTable.h"

#include <QString>

namespace vemto {

// The texts that show where the day stands: the window's status line, the tray icon's tooltip
// and the notification at the end of a run.
QString StatusLine(const DayStatus& status, bool running);
QString TrayToolTip(const DayStatus& status, bool running);
QString RunEndSummary(const DayStatus& status);

// An attempt's result and detail as the window shows them.
QString OutcomeText(RepostOutcome outcome);
QString DetailText(const std::string& detail);

} // namespace vemto
