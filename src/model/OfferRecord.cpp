/*
 * Builds the repost address afresh on each call from the identifier and the stored fixedPrice
 * flag, not from the title.
 */
#include "model/OfferRecord.h"

#include "model/RepostUrl.h"

namespace vemto {

std::string OfferRecord::repostUrl() const {
    return BuildRepostUrl(gid, fixedPrice);
}

} // namespace vemto
