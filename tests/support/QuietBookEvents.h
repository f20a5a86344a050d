#pragma once

#include "store/OfferBookEvents.h"

namespace vemto::test {

// Offer book events that nobody watches: for benchmarks and tests that look at the store and at
// memory themselves.
class QuietBookEvents : public OfferBookEvents {
public:
    void offerReposted(const std::string& /*gid*/, const std::string& /*userName*/) override {}
    void repostedMarksCleared() override {}
};

} // namespace vemto::test
