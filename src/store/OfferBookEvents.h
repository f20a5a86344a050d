#pragma once

#include "model/PlannedTime.h"

#include <string>

namespace vemto {

// What a change of the offers tells whoever shows them. Each event comes once the store and
// memory both hold the change (a handler that reads either sees it), on the thread that made the
// change, in the order the changes were made. The window carries each out on its own thread; the
// command line prints what it needs; tests record.
class OfferBookEvents {
public:
    virtual ~OfferBookEvents() = default;

    // The first list row showing offer gid of userName now reads "已重发", and the reposted count
    // of the list rises by one (only when such a row is shown).
    virtual void offerReposted(const std::string& gid, const std::string& userName) = 0;
    // Every list row reads "未重发" and the reposted count shows 0.
    virtual void repostedMarksCleared() = 0;
    // A plan has been applied: the offers of plan now have its times. With everyAccount (a plan of
    // every account's categories) the list shows every offer of every account afterwards;
    // otherwise its rows of the plan's offers show their new times.
    virtual void plannedTimesApplied(const Plan& /*plan*/, bool /*everyAccount*/) {}
    // A download replaced the account's offers and categories.
    virtual void offersReplaced(const std::string& /*userName*/) {}
    // A stored account is in memory with its offers: the start-up loads them one after the other,
    // on its own thread, and each may be shown as it comes.
    virtual void accountLoaded(const std::string& /*userName*/) {}
    // A new account is stored and in memory, without offers.
    virtual void accountCreated(const std::string& /*userName*/) {}
    // The account and its offers are gone.
    virtual void accountRemoved(const std::string& /*userName*/) {}
    // The account's offers are gone; the account stays.
    virtual void offersCleared(const std::string& /*userName*/) {}
};

} // namespace vemto
