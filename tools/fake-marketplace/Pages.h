#pragma once

#include "Fixture.h"

#include <string>

namespace fakemarket {

// The marketplace's pages, as GBK bytes, in the markup that Vemto's scrapers read.

// The page for a request that needs a signed-in session (it holds the rejection text).
std::string RejectionPage();
// Where a sign-in leads.
std::string WelcomePage(const Account& account);
// The offer-management start page, stating the published count.
std::string CountPage(const Account& account);

struct ListPageRequest {
    int pageSize = 500;
    int pageNumber = 1; // from 1
    std::string host;   // for the links to the offers
    // Invalid GBK bytes between the rows, and marker bytes straddling two characters inside
    // them, none of which may change what a scraper reads.
    bool garbage = false;
    int rowLimit = -1; // at most this many of the page's offers are shown; -1 for all
};
// One page of the valid-offer list.
std::string ListPage(const Account& account, const ListPageRequest& request);

// A page of its own for any other answer.
std::string PlainPage(const std::string& text);

} // namespace fakemarket
