/*
 * Counts passed offers by running the same AccountDay logic on a simulated clock, in which each
 * send succeeds after sendTakes. Accounts are played separately from the same now, so the pace of
 * one does not delay another, and their counts are added up.
 */
#include "run/CatchUpForecast.h"

#include "run/AccountDay.h"
#include "run/PlannedSecond.h"

namespace vemto {

namespace {

CatchUpForecast ForecastAccount(const Account& account, TimePoint now, std::chrono::milliseconds pace,
                                std::chrono::milliseconds sendTakes) {
    DayRules rules;
    rules.dayEnd = LocalTimeOnDateOf(now, kDailyResetSecondOfDay);
    rules.pace = pace;
    AccountDay day(rules);
    CatchUpForecast forecast;
    for (const OfferRecord& offer : account.offers) {
        if (offer.sendTime.empty() || offer.reposted) {
            continue;
        }
        const std::size_t number = day.add(LocalTimeOnDateOf(now, PlannedSecondOfDay(offer.sendTime)), now);
        forecast.passed += day.isLate(number);
    }
    // The clock jumps to the time of each Wait and moves on by sendTakes after each Send. With a
    // 3-second pace, 500 ms sends and no on-time offers, passed offers go at 12:00:00, 12:00:03,
    // 12:00:06 and so on.
    for (TimePoint at = now;;) {
        const DayAction action = day.next(at);
        if (action.kind == DayAction::Kind::Wait) {
            at = action.at;
        } else if (action.kind == DayAction::Kind::Send) {
            forecast.fitToday += day.isLate(action.offer);
            // Each send is reported as a success, so no offer waits for the marketplace and next()
            // asks for no probe; the loop ends on Done or DayOver.
            day.reposted(action.offer, at, at + sendTakes);
            at += sendTakes;
        } else {
            return forecast; // done, or the day is over
        }
    }
}

} // namespace

CatchUpForecast ForecastCatchUp(std::span<const Account> accounts, TimePoint now,
                                std::chrono::milliseconds pace, std::chrono::milliseconds sendTakes) {
    CatchUpForecast total;
    for (const Account& account : accounts) {
        if (account.isDeleted()) {
            continue;
        }
        const CatchUpForecast forecast = ForecastAccount(account, now, pace, sendTakes);
        total.passed += forecast.passed;
        total.fitToday += forecast.fitToday;
    }
    return total;
}

} // namespace vemto
