/*
 * Replaces one account's stored offers and turns a StoreError into a shown message and false; any
 * other exception passes through to the caller.
 */
#include "web/StoreAccountOffers.h"

#include "store/OfferTable.h"

namespace vemto {

bool StoreAccountOffers(LocalStore& store, std::string_view userName, std::vector<OfferRecord>& offers,
                        Messenger& messenger, std::stop_token stop) {
    try {
        OfferTable(store).replaceAccountOffers(userName, offers);
    } catch (const StoreError& error) {
        messenger.showMessage(DatabaseErrorMessage(error), {}, stop);
        return false;
    }
    return true;
}

} // namespace vemto
