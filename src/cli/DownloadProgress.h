#pragma once

#include "cli/Console.h"
#include "web/DownloadEvents.h"

#include <optional>

namespace vemto {

// Shows how far a download has come on standard error: a bar redrawn in place on a terminal,
// otherwise a plain line at every tenth of the offers, so a log is not flooded.
class DownloadProgress : public DownloadEvents {
public:
    DownloadProgress(Console& console, bool bar);

    void progressRange(int published) override;
    void progressStep() override;
    void finished(DownloadOutcome outcome) override;

    // How the download ended; nothing before its end.
    std::optional<DownloadOutcome> outcome() const { return outcome_; }

private:
    void show();
    int tenthOf(int count) const;

    Console& console_;
    bool bar_;
    int published_ = 0;
    int read_ = 0;
    int shownTenth_ = -1;
    std::optional<DownloadOutcome> outcome_;
};

} // namespace vemto
