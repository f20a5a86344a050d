#pragma once

#include "web/SessionOptions.h"

#include <stop_token>
#include <string>

namespace vemto {

// The Date header of the marketplace's answer to a request of its home page, e.g.
// "Wed, 16 Dec 2026 08:00:00 GMT"; empty when no answer (or no Date) came.
std::string FetchServerDate(const SessionOptions& options, std::stop_token stop = {});
// Whether the marketplace answers a request of its home page, without a server error (5xx): the
// probe that tells an outage has ended.
bool MarketplaceAnswers(const SessionOptions& options, std::stop_token stop = {});

} // namespace vemto
