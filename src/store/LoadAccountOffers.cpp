#include "store/LoadAccountOffers.h"

#include "store/RepostUrl.h"

#include <algorithm>

namespace vemto {

OfferRecord OfferFromRow(const QueryResult::Row& row) {
    OfferRecord offer;
    offer.gid = row.text("GID");
    offer.gname = row.text("GNAME");
    offer.fixedPrice = IsFixedPriceTitle(offer.gname);
    offer.repostUrl = BuildRepostUrl(offer.gid, offer.fixedPrice);
    offer.gtype = row.text("GTYPE");
    offer.sendTime = row.text("GSENDTIME");
    offer.reposted = row.integer("GSENDED") != 0;
    offer.uname = row.text("UNAME");
    return offer;
}

std::vector<std::string> ReadCategories(LocalStore& store, std::string_view userName) {
    std::vector<std::string> categories;
    for (const auto row : store.query("SELECT DISTINCT gtype FROM tbl_goods WHERE uname = ?", {userName})) {
        categories.push_back(row.text("gtype"));
    }
    return categories;
}

std::string DatabaseErrorMessage(const StoreError& error) {
    return std::string("Database error: ") + error.what();
}

int LoadAccountOffers(LocalStore& store, AccountList& accounts, std::size_t position, Messenger& messenger) {
    const std::string userName = accounts.with(position, [](const Account& a) { return a.userName; });
    std::vector<OfferRecord> offers;
    bool rowsRead = false;
    try {
        const QueryResult count =
            store.query("SELECT COUNT(*) AS count FROM tbl_goods WHERE UNAME = ?", {userName});
        if (count.empty()) {
            return -1;
        }
        const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(0, count[0].integer("count")));
        const QueryResult rows = store.query(
            "SELECT GID, GNAME, GTYPE, GSENDTIME, GSENDED, UNAME FROM tbl_goods WHERE UNAME = ?", {userName});
        offers.reserve(std::min(limit, rows.size()));
        for (std::size_t i = 0; i < rows.size() && i < limit; ++i) {
            offers.push_back(OfferFromRow(rows[i]));
            offers.back().uname = userName;
        }
        rowsRead = true;
        std::vector<std::string> categories = ReadCategories(store, userName);
        accounts.with(position, [&](Account& a) {
            a.offers = std::move(offers);
            a.categories = std::move(categories);
        });
    } catch (const StoreError& error) {
        if (rowsRead) { // else the offers in memory are all there is
            accounts.with(position, [&](Account& a) { a.offers = std::move(offers); });
        }
        messenger.showMessage(DatabaseErrorMessage(error));
    }
    return 0;
}

} // namespace vemto
