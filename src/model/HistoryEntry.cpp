/*
 * Maps outcomes to their stored words and back. OutcomeFromWord searches with OutcomeWord itself,
 * so the spellings exist once.
 */
#include "model/HistoryEntry.h"

namespace vemto {

std::string_view OutcomeWord(RepostOutcome outcome) {
    switch (outcome) {
    case RepostOutcome::Reposted:
        return "reposted";
    case RepostOutcome::Failed:
        return "failed";
    case RepostOutcome::Skipped:
        return "skipped";
    case RepostOutcome::Refreshed:
        return "refreshed";
    }
    return "failed";
}

std::optional<RepostOutcome> OutcomeFromWord(std::string_view word) {
    // A new outcome must be added to this list too, or its word would not be read back.
    for (RepostOutcome outcome :
         {RepostOutcome::Reposted, RepostOutcome::Failed, RepostOutcome::Skipped, RepostOutcome::Refreshed}) {
        if (OutcomeWord(outcome) == word) {
            return outcome;
        }
    }
    return std::nullopt;
}

} // namespace vemto
