#pragma once

#include "run/RepostRun.h"

#include <memory>
#include <optional>
#include <vector>

namespace vemto {

// The work of one account in one run: sign in, read the account's planned offers in time
// order, wait for each planned time and repost the offer, catching up at once on times
// that have passed.
class RepostWorker {
public:
    RepostWorker(RepostRun& owner, std::shared_ptr<RepostRun::Run> run, std::size_t account);

    // The thread body. A stop ends it at once without the end-of-run steps.
    void work();

private:
    // Runs the account's rows; false when the run was stopped.
    bool repostPlannedRows();
    std::optional<std::vector<OfferRecord>> readPlannedRows();
    // Sends the repost request with its retries; false when stopped.
    bool repostAndMark(OfferRecord& row, TimePoint planned);
    bool pause(std::chrono::milliseconds length);
    bool stopped() const;

    RepostRun& owner_;
    const RunServices& services_;
    std::shared_ptr<RepostRun::Run> run_;
    std::stop_token stop_;
    std::size_t account_;
    std::string userName_;
};

} // namespace vemto
