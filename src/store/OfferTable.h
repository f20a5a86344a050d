#pragma once

#include "model/OfferFilter.h"
#include "model/OfferRecord.h"
#include "model/PlannedTime.h"
#include "store/LocalStore.h"
#include "store/OfferRows.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vemto {

// The stored offers (tbl_goods): every statement on them. An offer is found by its identifier
// and the user name of its account; identifiers are bound as their text, which the column's
// integer affinity compares as a number when it is one and as stored otherwise. Every operation
// throws StoreError with the driver's text.
class OfferTable {
public:
    explicit OfferTable(LocalStore& store) : store_(store) {}

    // Replaces every offer of the account by offers, in one transaction: after an error the
    // previous offers are all still there. An offer still listed keeps its planned time and a
    // reposted mark of today, which its record in offers then holds too; a new offer has none.
    void replaceAccountOffers(std::string_view userName, std::vector<OfferRecord>& offers);
    // Deletes every offer of the account.
    void deleteAccountOffers(std::string_view userName);

    // Stores every planned time of a plan (given by its index, which the caller also needs) in one
    // transaction: all of them, or none after an error. A plan of kPlanScannedFrom offers or more
    // that covers half the table or more is written in one pass over the table (a pass costs about
    // half what a seek per offer does); any other offer by offer.
    void setPlannedTimes(const PlanIndex& planned);
    static constexpr std::size_t kPlanScannedFrom = 20000;
    // Stores plan[k]'s time in stored.rows[k] (read for this plan, so plan[k] is that row's offer),
    // in one transaction with one statement, writing only the rows whose time changes. When
    // another program has changed the store since the rows were read, as setPlannedTimes does
    // instead (by identifier, every offer of the plan). Throws StoreError when plan and rows
    // differ in length, with nothing written.
    void setPlannedTimesOfRows(const Plan& plan, const StoredRows& stored);
    // Returns the number of rows marked: 0 when the account has no such offer.
    int markReposted(std::string_view gid, std::string_view userName);
    // Whether the account's offer gid is marked reposted (any of its rows).
    bool isMarkedReposted(std::string_view gid, std::string_view userName);
    // Clears the reposted mark of every offer.
    void clearRepostedMarks();

    // The account's offers in the order they were stored.
    std::vector<OfferRecord> accountOffers(std::string_view userName);
    // The account's planned offers, earliest planned time first.
    std::vector<OfferRecord> plannedOffers(std::string_view userName);
    // The distinct categories of the account's offers.
    std::vector<std::string> categories(std::string_view userName);
    // The offers that pass filter, in the order they were stored, handed to each one by one as
    // they are read, without a list of them all (the store stays locked meanwhile): the command
    // line's lists, which load no offers into memory. The title tests match the texts literally:
    // a "%" or "_" in them is no wildcard; ASCII letters match in either case (OfferMatch reads a
    // filter the same way in memory).
    void forEachFound(const OfferFilter& filter, const std::function<void(OfferRecord&&)>& each);
    // How many offers pass filter.
    std::size_t foundCount(const OfferFilter& filter);
    // The same offers as their texts, with no record made: the lists that are only printed.
    void forEachFoundText(const OfferFilter& filter, const std::function<void(const OfferText&)>& each);
    // The same offers as their rows: the scope of a plan, which it writes by row. Returns the
    // store's version before the reading (StoredRows::version).
    std::int64_t forEachFoundRow(const OfferFilter& filter, const std::function<void(const OfferRow&)>& each);
    // The offers that pass filter and that plan placed, in the order they were stored: those of
    // stored.rows (rowids ascending, as forEachFoundRow gives them, plan[k] the offer of row k),
    // found by row; by identifier when another program has changed the store since the rows were read.
    void forEachFoundAmong(const OfferFilter& filter, const Plan& plan, const StoredRows& stored,
                           const std::function<void(const OfferText&)>& each);

private:
    void setPlannedTimesByScan(const PlanIndex& planned);
    // Counts the commits of other connections (SQLite's data_version).
    std::int64_t dataVersion();
    std::size_t storedOfferCount();
    std::vector<OfferRecord> select(std::string_view where, std::string_view order, const SqlParams& params);
    void forEachSelected(std::string_view where, const SqlParams& params,
                         const std::function<void(OfferRecord&&)>& each);

    LocalStore& store_;
};

// text with "\", "%" and "_" escaped by "\", for a LIKE pattern with ESCAPE '\'.
std::string EscapeLikePattern(std::string_view text);

} // namespace vemto
