#include "run/ForgetOldHistory.h"

#include "store/HistoryTable.h"
#include "system/LocalCalendar.h"

namespace vemto {

void ForgetOldHistory(LocalStore& store, TimePoint day) {
    // From noon, so that a summer-time hour never moves the cut to a neighbouring date.
    const TimePoint cut = LocalTimeOnDateOf(day, 12 * 3600) - std::chrono::hours(24 * kHistoryDays);
    const std::string cutText = FormatLocalTimestamp(cut);
    if (!cutText.empty()) {
        HistoryTable(store).removeBefore(cutText.substr(0, 10));
    }
}

} // namespace vemto
