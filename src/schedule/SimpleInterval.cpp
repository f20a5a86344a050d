#include "schedule/SimpleInterval.h"

#include "schedule/PlannedTime.h"
#include "schedule/TimeOfDay.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace vemto {

namespace {

constexpr std::size_t kTimeTextLength = 8;

// Where the first offer with a given identifier sits in each account that holds one.
struct OfferPlace {
    std::size_t position;
    std::size_t index;
};
using OfferIndex = std::unordered_map<std::string, std::vector<OfferPlace>>;

// Built once, so a large selection does not search every account's offers for every row.
OfferIndex IndexFirstOffers(AccountList& accounts) {
    return accounts.withAll([](const auto& all) {
        OfferIndex index;
        for (std::size_t position = 0; position < all.size(); ++position) {
            const auto& offers = all[position].offers;
            for (std::size_t i = 0; i < offers.size(); ++i) {
                auto& places = index[offers[i].gid];
                if (places.empty() || places.back().position != position) {
                    places.push_back({position, i});
                }
            }
        }
        return index;
    });
}

void SetTimeInMemory(AccountList& accounts, const OfferIndex& index, const std::string& userName,
                     const std::string& gid, const std::string& time) {
    const auto found = index.find(gid);
    if (found == index.end()) {
        return;
    }
    accounts.withAll([&](auto& all) {
        for (const OfferPlace& place : found->second) {
            Account& account = all[place.position];
            if (account.userName == userName && place.index < account.offers.size() &&
                account.offers[place.index].gid == gid) {
                account.offers[place.index].sendTime = time;
            }
        }
    });
}

} // namespace

Slots SimpleIntervalTimes(std::string_view pickerText, int intervalSeconds, std::size_t count) {
    Slots times;
    times.reserve(count);
    if (count == 0) {
        return times;
    }
    std::string first(pickerText);
    if (first.size() != kTimeTextLength) {
        first.insert(first.begin(), '0');
    }
    times.push_back(std::move(first));
    while (times.size() < count) {
        times.push_back(
            FormatTimeOfDay(static_cast<long long>(ParseTimeOfDay(times.back())) + intervalSeconds));
    }
    return times;
}

std::size_t ApplySimpleInterval(OfferRows& rows, LocalStore& store, AccountList& accounts,
                                std::string_view pickerText, int intervalSeconds) {
    const std::vector<std::size_t> selected = rows.selectedRows();
    if (selected.empty()) {
        return 0;
    }
    const Slots times = SimpleIntervalTimes(pickerText, intervalSeconds, selected.size());
    const OfferIndex index = IndexFirstOffers(accounts);
    for (std::size_t k = 0; k < selected.size(); ++k) {
        const std::size_t row = selected[k];
        const std::string gid = rows.offerId(row);
        rows.setPlannedTime(row, times[k]);
        SetTimeInMemory(accounts, index, rows.userName(row), gid, times[k]);
        StorePlannedTime(store, gid, times[k]);
    }
    return selected.size();
}

} // namespace vemto
