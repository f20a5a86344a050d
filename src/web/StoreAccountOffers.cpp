#include "web/StoreAccountOffers.h"

#include "store/LoadAccountOffers.h"

namespace vemto {

bool StoreAccountOffers(LocalStore& store, std::string_view userName, const std::vector<OfferRecord>& offers,
                        Messenger& messenger, std::stop_token stop) {
    try {
        store.transaction([&] {
            store.execute("DELETE FROM tbl_goods WHERE UNAME = ?", {userName});
            for (const OfferRecord& offer : offers) {
                // GID is bound as text: the column's integer affinity stores a numeric
                // identifier as a number, and keeps any other identifier as it is.
                store.execute(
                    "INSERT INTO tbl_goods (GID, GNAME, GTYPE, GSENDED, UNAME) VALUES (?, ?, ?, ?, ?)",
                    {offer.gid, offer.gname, offer.gtype, offer.reposted ? 1 : 0, userName});
            }
        });
    } catch (const StoreError& error) {
        messenger.showMessage(DatabaseErrorMessage(error), {}, stop);
        return false;
    }
    return true;
}

} // namespace vemto
