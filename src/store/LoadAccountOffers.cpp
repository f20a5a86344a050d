/*
 * Reads one account's offers and categories from the store and moves them into the account list,
 * showing a store error instead of passing it on.
 */
#include "store/LoadAccountOffers.h"

#include "store/OfferTable.h"

#include <optional>

namespace vemto {

int LoadAccountOffers(LocalStore& store, AccountList& accounts, std::size_t position, Messenger& messenger) {
    const std::string userName = accounts.with(position, [](const Account& a) { return a.userName; });
    OfferTable table(store);
    // Stays empty until the offers have been read, which tells the handler below whether the
    // failure came before or after them.
    std::optional<std::vector<OfferRecord>> offers;
    try {
        offers = table.accountOffers(userName);
        std::vector<std::string> categories = table.categories(userName);
        accounts.with(position, [&](Account& a) {
            a.offers = std::move(*offers);
            a.categories = std::move(categories);
        });
    } catch (const StoreError& error) {
        if (offers) { // else the offers in memory are all there is
            accounts.with(position, [&](Account& a) { a.offers = std::move(*offers); });
        }
        messenger.showMessage(DatabaseErrorMessage(error));
    }
    return 0;
}

} // namespace vemto
