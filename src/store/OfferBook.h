#pragma once

#include "model/Account.h"
#include "model/HistoryEntry.h"
#include "model/IdentifierIndex.h"
#include "model/Messenger.h"
#include "model/OfferFilter.h"
#include "model/PlannedTime.h"
#include "store/LocalStore.h"
#include "store/OfferBookEvents.h"
#include "store/OfferRows.h"
#include "store/PasswordVault.h"
#include "system/Clock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vemto {

// The offers of the loaded accounts, kept in one place: their rows in the store (tbl_goods, and
// tbl_user for the accounts added and deleted) and the accounts in memory. Every change goes the
// same way: the store first, in one transaction, then memory, then one event; a StoreError leaves
// memory and the view as they were. An offer is found by its account and identifier in constant
// time. Records are only appended: a position names the same account for the whole run, and a
// deleted account leaves an empty record. Safe for any thread: changes are made one at a time,
// and a read waits for memory alone, never for a change's store write.
class OfferBook {
public:
    OfferBook(LocalStore& store, OfferBookEvents& events);

    OfferBook(const OfferBook&) = delete;
    OfferBook& operator=(const OfferBook&) = delete;

    // Counts the changes of which offers there are and when they are planned (not their marks):
    // a run going on follows the book when it changes.
    std::uint64_t planRevision() const { return planRevision_.load(); }
    // Stopped at the next such change: a run waiting for its next offer wakes to follow the book.
    std::stop_token planChanged() const;

    // --- Changes: each throws StoreError with memory and the view unchanged, unless told otherwise.

    // Reads the stored offers and categories of userName into memory: in place of those of the
    // loaded account of that name, or as a new account after the others. Returns its position. A
    // store error is shown on messenger, not thrown: the account then keeps the offers read before
    // it, or the offers it had when none were read.
    std::size_t load(const std::string& userName, const std::string& password, Messenger& messenger);
    // Stores a new account, its password protected by vault, and adds it without offers. Throws
    // std::runtime_error too, when the key file cannot be made.
    std::size_t addAccount(PasswordVault& vault, const std::string& userName, const std::string& password);
    // Another program may have added or deleted accounts, or given one a new password, since they
    // were loaded: memory follows the stored accounts. A new one is loaded with its offers, a
    // deleted one leaves memory (its record stays, empty), a changed password replaces the one
    // held. An account whose stored password cannot be opened keeps what memory holds. A store
    // error reading an account's offers is shown on messenger.
    void followStoredAccounts(const PasswordVault& vault, Messenger& messenger);
    // Stores a new password for userName, protected by vault, and holds it; offers and plans stay.
    void changePassword(PasswordVault& vault, const std::string& userName, const std::string& password);
    // Deletes the account and every offer of it; its record stays, empty.
    void deleteAccount(const std::string& userName);
    // Deletes every offer of userName, loaded or not; a loaded account keeps its categories.
    void clearOffers(const std::string& userName);
    // A download: offers become the offers of the loaded account userName (those still listed keep
    // their planned times, which their records then hold too) and its categories are read anew.
    // An offer is stored once per account: offers must not name one identifier twice.
    // False, with nothing changed, when no account of that name is loaded.
    bool replaceOffers(const std::string& userName, std::vector<OfferRecord> offers);
    // The same, with alongside called inside the transaction that stores the offers, given the
    // account as it becomes (its offers with the times they keep): what it stores joins that
    // transaction, and the plan it returns is stored in it too, so the offers are never stored
    // without it. It must not call the book. Memory then holds the plan's times, and the view
    // hears of the offers, then of the plan.
    bool replaceOffers(const std::string& userName, std::vector<OfferRecord> offers,
                       const std::function<Plan(const Account& replaced)>& alongside);
    // Marks offer gid of userName reposted on day ("%Y-%m-%d"; empty: on the day of the marks,
    // whichever it is). A mark says which day it belongs to: the marks are those of the day of the
    // last look at the date, and a repost of another day (the daily reset has begun the next day
    // since the repost's run began) marks nothing, so it never counts for the day after. False,
    // with nothing changed or told, then and when the book holds no such offer.
    bool markReposted(const std::string& userName, const std::string& gid, std::string_view day = {});
    // A repost request of the run has ended: the mark (as markReposted, when entry says reposted),
    // entry's history row and the end of the request in the journal land in one transaction, so
    // a send is never stored half. Throws StoreError with nothing stored; false as markReposted.
    bool settleRepost(const HistoryEntry& entry, std::string_view day);
    // Whether the store counts offer gid of userName reposted on day: another program may have
    // reposted it. A stored mark that memory lacks is taken into memory and told, as a mark is.
    bool takeStoredMark(const std::string& userName, const std::string& gid, std::string_view day);
    // Gives the offers of plan their times (every offer of the plan's account with the plan's
    // identifier); everyAccount tells the view that the plan covers every account's categories.
    void applyPlan(const Plan& plan, bool everyAccount);
    // applyPlan for a plan of the listed offers whose stored rows are stored (plan[k] is the offer
    // of stored.rows[k], read for this plan): only the rows whose time changes are written
    // (OfferTable::setPlannedTimesOfRows).
    void applyPlanToRows(const Plan& plan, const StoredRows& stored);
    // Remembers now as the last look at the date. When the look before was on another date,
    // earlier or later (a clock that was ahead once must not keep today's marks), a new day has
    // begun since: clears every reposted mark and returns true. The daily reset's own look, the
    // day it begins a second ahead, counts as today.
    bool clearMarksOnANewDay(TimePoint now);
    // The daily reset: clears every reposted mark and remembers dayStart, the first second of the
    // day that begins, as the last look, so a later look on that day keeps the marks its run sets.
    void beginDay(TimePoint dayStart);

    // --- Reads, from memory.

    std::size_t accountCount() const;
    // A copy of the account at position, with its offers; a deleted one is an empty record.
    Account accountAt(std::size_t position) const;
    // The account at position with its user name and password alone: what signing it in needs.
    Account credentialsAt(std::size_t position) const;
    std::optional<std::size_t> findAccount(std::string_view userName) const;
    // A copy of the loaded account userName, with its offers and categories.
    std::optional<Account> account(std::string_view userName) const;
    std::optional<std::string> password(std::string_view userName) const;
    // The number of offers of the loaded account userName; 0 when none is loaded.
    std::size_t offerCount(std::string_view userName) const;
    // The user names of the accounts that are not deleted, in order.
    std::vector<std::string> accountNames() const;
    std::optional<OfferRecord> offer(std::string_view userName, std::string_view gid) const;
    // Every offer, in the accounts' order and each account's stored order; the copies share their
    // texts with memory.
    std::vector<OfferRecord> everyOffer() const;
    // The offers that pass filter (see OfferMatch), in the same order.
    std::vector<OfferRecord> find(const OfferFilter& filter) const;
    // The offers of one category (of one account when userName is set), in the same order.
    std::vector<OfferRecord> categoryOffers(std::string_view category,
                                            const std::optional<std::string>& userName) const;

    // The accounts read in place, for planning and counting: memory stays locked while the
    // reading lives, so keep it short and call nothing of the book meanwhile. Deleted accounts are
    // among them as empty records.
    class Reading {
    public:
        std::span<const Account> accounts() const { return accounts_; }

    private:
        friend class OfferBook;
        Reading(std::mutex& mutex, const std::vector<Account>& accounts)
            : lock_(mutex), accounts_(accounts) {}

        std::unique_lock<std::mutex> lock_; // taken before the accounts are looked at
        std::span<const Account> accounts_;
    };
    Reading read() const;

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    // The two below expect changeMutex_ held. loadHeld keeps a store error in failure.
    std::size_t loadHeld(const std::string& userName, const std::string& password,
                         std::optional<StoreError>& failure);
    void forgetHeld(const std::string& userName);
    // Memory and the view after a plan's store write; expects changeMutex_ held.
    void applyPlanInMemory(const Plan& plan, bool everyAccount);
    // The helpers below expect memoryMutex_ held.
    std::optional<std::size_t> positionOf(std::string_view userName) const;
    std::optional<OfferRecord> offerIn(std::string_view userName, std::string_view gid) const;
    std::size_t append(Account account);
    void setOffers(std::size_t position, std::vector<OfferRecord> offers);
    void indexOffers(std::size_t position);
    template <class Each> void forEachOffer(std::size_t position, std::string_view gid, Each each);
    void clearMarksInMemory();
    // Which offers there are, or when they are planned, has changed.
    void notePlanChange();
    // Sets the mark of the account's offer gid in memory; whether memory holds such an offer.
    bool markInMemory(std::string_view userName, std::string_view gid);

    LocalStore& store_;
    OfferBookEvents& events_;
    std::atomic<std::uint64_t> planRevision_{0};
    mutable std::mutex planChangeMutex_;
    std::stop_source planChange_;    // guarded by planChangeMutex_
    std::mutex changeMutex_;         // one change at a time, from its store write to its event
    mutable std::mutex memoryMutex_; // guards the members below
    std::vector<Account> accounts_;
    std::vector<IdentifierIndex> identifiers_; // each account's offers by identifier
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> positions_; // live accounts
};

} // namespace vemto
