#pragma once

#include "schedule/OfferRowList.h"
#include "schedule/PlanContext.h"
#include "store/AccountList.h"
#include "support/RecordingMessenger.h"
#include "support/TestDatabase.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vemto::test {

// A store with accounts whose offers are loaded into memory, and an offer list of rows.
// A plain object, so a table of cases can give each case a fresh one.
class ScheduleFixture {
public:
    struct Offer {
        std::string gid;
        std::string category;
        std::string sendTime = {};
        int sended = 0;
    };

    static constexpr const char* kRefusal = "refused by the test";

    // Stores the offers of user in tbl_goods and loads the account; returns its position.
    std::size_t addAccount(const std::string& user, const std::vector<Offer>& offers);
    // Lists the account's offers in memory, as choosing its user name does.
    void listAccount(std::size_t position);
    // Makes the store refuse every change to the rows of offer gid, with the text kRefusal.
    void refuseUpdatesOf(const std::string& gid);

    PlanContext context(bool byCategory = false) {
        return PlanContext{rows, db.store(), accounts, byCategory};
    }
    std::string storedTime(const std::string& gid);
    std::vector<std::string> storedTimes(const std::vector<std::string>& gids);
    std::vector<std::string> rowTimes() const;
    std::vector<std::string> memoryTimes(std::size_t position) const;

    TestDatabase db;
    AccountList accounts;
    OfferRowList rows;
    RecordingMessenger messenger;
};

} // namespace vemto::test
