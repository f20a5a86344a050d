/*
 * Builds an offer's repost address from gid and fixedPrice on each call.
 */
#include "store/OfferRecord.h"

#include "store/RepostUrl.h"

namespace vemto {

std::string OfferRecord::repostUrl() const {
    return BuildRepostUrl(gid, fixedPrice);
}

} // namespace vemto
