/*
 * Keeps the accounts and their offers in memory in step with the store and tells events_ what
 * changed. A change holds changeMutex_ from start to end: it works on the store first, then
 * updates memory under memoryMutex_, and reports the event after releasing memoryMutex_, so a
 * store error leaves memory as it was. Lookups take memoryMutex_ alone and hand out copies. An
 * account is known by its position, which accounts_ and identifiers_ share and positions_ finds by
 * name; removed accounts are emptied in place, so positions do not shift.
 */
#include "store/OfferBook.h"

#include "model/OfferMatch.h"
#include "store/OfferTable.h"
#include "store/RepostDayTable.h"
#include "store/RepostJournal.h"
#include "store/UserTable.h"
#include "system/LocalCalendar.h"

#include <algorithm>

namespace vemto {

OfferBook::OfferBook(LocalStore& store, OfferBookEvents& events) : store_(store), events_(events) {}

std::size_t OfferBook::load(const std::string& userName, const std::string& password, Messenger& messenger) {
    std::optional<StoreError> failure;
    std::size_t position = 0;
    {
        std::lock_guard change(changeMutex_);
        position = loadHeld(userName, password, failure);
    }
    if (failure) {
        // Told once nothing is held: the box may wait for a click.
        messenger.showMessage(DatabaseErrorMessage(*failure));
    }
    return position;
}

// The caller holds changeMutex_. A store error goes into failure instead of being thrown, and what
// was read before it is still used: if only the categories fail, the new offers are taken and the
// old categories stay. The account is entered with its password even when nothing could be read.
std::size_t OfferBook::loadHeld(const std::string& userName, const std::string& password,
                                std::optional<StoreError>& failure) {
    std::optional<std::vector<OfferRecord>> offers;
    std::optional<std::vector<std::string>> categories;
    try {
        OfferTable table(store_);
        offers = table.accountOffers(userName);
        categories = table.categories(userName);
    } catch (const StoreError& error) {
        failure = error;
    }
    std::size_t position = 0;
    {
        std::lock_guard lock(memoryMutex_);
        // The size stands for "not found" and is also the position append() will give: with three
        // accounts an unknown name yields 3, and the new account then sits at 3.
        position = positionOf(userName).value_or(accounts_.size());
        if (position == accounts_.size()) {
            append(Account{userName, {}, {}, {}});
        }
        accounts_[position].password = password;
        if (offers) {
            setOffers(position, std::move(*offers));
        }
        if (categories) {
            accounts_[position].categories = std::move(*categories);
        }
    }
    events_.accountLoaded(userName);
    return position;
}

void OfferBook::followStoredAccounts(const PasswordVault& vault, Messenger& messenger) {
    std::optional<StoreError> failure;
    {
        std::lock_guard change(changeMutex_);
        // Read under changeMutex_, so no account can be added or deleted through this book between
        // this list and the updates made from it. An exception here reaches the caller before
        // memory has changed.
        const std::vector<StoredUser> stored = UserTable(store_).all(vault);
        // accountNames() returns a copy and has released memoryMutex_ by the time forgetHeld()
        // takes it.
        for (const std::string& name : accountNames()) {
            const bool kept = std::any_of(stored.begin(), stored.end(),
                                          [&](const StoredUser& user) { return user.userName == name; });
            if (!kept) {
                forgetHeld(name);
            }
        }
        for (const StoredUser& user : stored) {
            if (!user.password) {
                continue; // the key is gone: memory keeps the password it holds, if any
            }
            // An account already in memory gets only its password; its offers are not read again.
            if (findAccount(user.userName)) {
                std::lock_guard lock(memoryMutex_);
                // The position needs no check although memoryMutex_ was released after
                // findAccount(): names are removed only under changeMutex_, which is held here.
                accounts_[*positionOf(user.userName)].password = *user.password;
            } else {
                // When several accounts fail to load, each error replaces the one before, so a
                // single message with the last one is shown.
                loadHeld(user.userName, *user.password, failure);
            }
        }
    }
    if (failure) {
        messenger.showMessage(DatabaseErrorMessage(*failure));
    }
}

// Drops the account from memory only; the store is not touched. The caller holds changeMutex_. An
// unknown name does nothing and raises no event.
void OfferBook::forgetHeld(const std::string& userName) {
    {
        std::lock_guard lock(memoryMutex_);
        const auto position = positionOf(userName);
        if (!position) {
            return;
        }
        // The slot is emptied, not erased. With three accounts, forgetting position 1 leaves
        // positions 0 and 2 valid and accountCount() at 3.
        accounts_[*position].clear();
        identifiers_[*position].clear();
        positions_.erase(userName);
        notePlanChange();
    }
    events_.accountRemoved(userName);
}

void OfferBook::changePassword(PasswordVault& vault, const std::string& userName,
                               const std::string& password) {
    std::lock_guard change(changeMutex_);
    // The store comes first: if this throws, memory keeps the old password. An account that is not
    // in memory is changed in the store alone.
    UserTable(store_).updatePassword(vault, userName, password);
    std::lock_guard lock(memoryMutex_);
    if (const auto position = positionOf(userName)) {
        accounts_[*position].password = password;
    }
}

std::size_t OfferBook::addAccount(PasswordVault& vault, const std::string& userName,
                                  const std::string& password) {
    std::lock_guard change(changeMutex_);
    // If the insert throws, no account is appended and no event is raised.
    UserTable(store_).insert(vault, userName, password);
    std::size_t position = 0;
    {
        std::lock_guard lock(memoryMutex_);
        position = append(Account{userName, password, {}, {}});
    }
    events_.accountCreated(userName);
    return position;
}

void OfferBook::deleteAccount(const std::string& userName) {
    std::lock_guard change(changeMutex_);
    // One transaction, so the user row cannot vanish while its offers remain, or the other way
    // round.
    store_.transaction([&] {
        UserTable(store_).remove(userName);
        OfferTable(store_).deleteAccountOffers(userName);
    });
    {
        std::lock_guard lock(memoryMutex_);
        // Every slot is looked at, because append() accepts a name twice while positions_ knows
        // only the first; a lookup by name would leave the second one alive.
        for (std::size_t position = 0; position < accounts_.size(); ++position) {
            if (!accounts_[position].isDeleted() && accounts_[position].userName == userName) {
                accounts_[position].clear();
                identifiers_[position].clear();
            }
        }
        positions_.erase(userName);
    }
    events_.accountRemoved(userName);
}

void OfferBook::clearOffers(const std::string& userName) {
    std::lock_guard change(changeMutex_);
    OfferTable(store_).deleteAccountOffers(userName);
    {
        std::lock_guard lock(memoryMutex_);
        if (const auto position = positionOf(userName)) {
            setOffers(*position, {});
        }
    }
    events_.offersCleared(userName);
}

bool OfferBook::replaceOffers(const std::string& userName, std::vector<OfferRecord> offers) {
    return replaceOffers(userName, std::move(offers), {});
}

// The offers and the plan that alongside makes from them are stored in one transaction. Memory is
// changed only after it has committed, so an exception from alongside undoes the replacement and
// leaves memory untouched.
bool OfferBook::replaceOffers(const std::string& userName, std::vector<OfferRecord> offers,
                              const std::function<Plan(const Account& replaced)>& alongside) {
    std::lock_guard change(changeMutex_);
    if (!findAccount(userName)) {
        return false; // deleted meanwhile: nothing to store for it
    }
    std::vector<std::string> categories;
    Plan plan;
    store_.transaction([&] {
        OfferTable table(store_);
        table.replaceAccountOffers(userName, offers);
        categories = table.categories(userName);
        if (alongside) {
            // Lent to the callback and taken back: a large account is not copied.
            Account replaced{userName, {}, std::move(offers), categories};
            // Runs with changeMutex_ and the store's lock held, so a slow callback holds up other
            // changes and all use of the store. The account it sees has an empty password.
            plan = alongside(replaced);
            offers = std::move(replaced.offers);
            if (!plan.empty()) {
                table.setPlannedTimes(PlanIndex(plan));
            }
        }
    });
    {
        std::lock_guard lock(memoryMutex_);
        const std::size_t position = *positionOf(userName); // only a change deletes, and this is one
        // Must come before the planned times are written: forEachOffer() goes through the index
        // that setOffers() rebuilds for the new offers.
        setOffers(position, std::move(offers));
        accounts_[position].categories = std::move(categories);
        for (const PlannedTime& entry : plan) {
            if (entry.userName == userName) {
                forEachOffer(position, entry.gid, [&](OfferRecord& offer) { offer.sendTime = entry.time; });
            }
        }
    }
    events_.offersReplaced(userName);
    if (!plan.empty()) {
        events_.plannedTimesApplied(plan, false);
    }
    return true;
}

// Marks an offer as reposted in the store and in memory, provided the repost belongs to the day
// the stored marks stand for. It returns true if the offer was found in either place, so an offer
// that only one of them holds still counts.
bool OfferBook::markReposted(const std::string& userName, const std::string& gid, std::string_view day) {
    std::lock_guard change(changeMutex_);
    bool ofTheMarksDay = true;
    bool stored = false;
    // The day is read in the transaction that marks: a daily reset lands wholly before (its day
    // then differs) or after (it clears the mark).
    store_.transaction([&] {
        const std::string marksDay = RepostDayTable(store_).marksDay();
        // An empty day asks for no check, and an empty marksDay means there is no day to compare
        // with. Otherwise the two must be equal: a repost from yesterday is refused once the marks
        // belong to today.
        ofTheMarksDay = day.empty() || marksDay.empty() || marksDay == day;
        if (ofTheMarksDay) {
            stored = OfferTable(store_).markReposted(gid, userName) > 0;
        }
    });
    if (!ofTheMarksDay) {
        return false; // a repost of a day that has ended: no mark of the day that has begun
    }
    bool inMemory = false;
    {
        std::lock_guard lock(memoryMutex_);
        inMemory = markInMemory(userName, gid);
    }
    if (!stored && !inMemory) {
        return false; // no such offer: nothing changed, nothing to show
    }
    events_.offerReposted(gid, userName);
    return true;
}

// The token is stopped by the next plan change and stays stopped, so a caller that goes on waiting
// must fetch a new one.
std::stop_token OfferBook::planChanged() const {
    std::lock_guard lock(planChangeMutex_);
    return planChange_.get_token();
}

// Called with memoryMutex_ held, after or together with a change of the offers or their planned
// times.
void OfferBook::notePlanChange() {
    ++planRevision_;
    std::stop_source changed;
    {
        std::lock_guard lock(planChangeMutex_);
        // A fresh source takes the old one's place before the stop is requested, so whoever asks
        // for a token from now on gets one that is not yet stopped.
        std::swap(changed, planChange_);
    }
    // Stop callbacks run inside this call, on this thread. planChangeMutex_ is free again, so they
    // may call planChanged(), but the caller still holds memoryMutex_, so they must not wait for
    // anything that needs it.
    changed.request_stop();
}

// Ends the journal's entry and, for a Reposted outcome, sets the mark in the same transaction, so
// neither is stored without the other. True means that a mark was stored; any other outcome, or a
// repost from a day other than the marks' day, still ends the entry but returns false.
bool OfferBook::settleRepost(const HistoryEntry& entry, std::string_view day) {
    std::lock_guard change(changeMutex_);
    const bool marking = entry.outcome == RepostOutcome::Reposted;
    bool stored = false;
    store_.transaction([&] {
        if (marking) {
            const std::string marksDay = RepostDayTable(store_).marksDay();
            // Unlike in markReposted(), an empty day is not a free pass: it matches only when
            // marksDay is empty too.
            if (marksDay.empty() || marksDay == day) {
                stored = OfferTable(store_).markReposted(entry.gid, entry.userName) > 0;
            }
        }
        RepostJournal(store_).endWithin(entry, day);
    });
    if (!stored) {
        return false;
    }
    {
        std::lock_guard lock(memoryMutex_);
        markInMemory(entry.userName, entry.gid);
    }
    events_.offerReposted(entry.gid, entry.userName);
    return true;
}

// Brings a mark that is already in the store into memory. The result tells whether the store has
// the mark for this day, not whether memory changed: it is also true when memory had the mark
// already or does not hold the offer.
bool OfferBook::takeStoredMark(const std::string& userName, const std::string& gid, std::string_view day) {
    std::lock_guard change(changeMutex_);
    bool reposted = false;
    store_.transaction([&] {
        const std::string marksDay = RepostDayTable(store_).marksDay();
        reposted =
            (marksDay.empty() || marksDay == day) && OfferTable(store_).isMarkedReposted(gid, userName);
    });
    if (!reposted) {
        return false;
    }
    bool changed = false;
    {
        std::lock_guard lock(memoryMutex_);
        const auto held = offerIn(userName, gid);
        // The event is raised only when the mark flips from unset to set, so repeated calls do not
        // report the same repost again.
        changed = held && !held->reposted;
        if (changed) {
            markInMemory(userName, gid);
        }
    }
    if (changed) {
        events_.offerReposted(gid, userName);
    }
    return true;
}

void OfferBook::applyPlan(const Plan& plan, bool everyAccount) {
    if (plan.empty()) {
        return;
    }
    std::lock_guard change(changeMutex_);
    OfferTable(store_).setPlannedTimes(PlanIndex(plan));
    applyPlanInMemory(plan, everyAccount);
}

// Differs from applyPlan() in the store step, which is given the rows in stored along with the
// plan; the memory step is the same.
void OfferBook::applyPlanToRows(const Plan& plan, const StoredRows& stored) {
    if (plan.empty()) {
        return;
    }
    std::lock_guard change(changeMutex_);
    OfferTable(store_).setPlannedTimesOfRows(plan, stored);
    applyPlanInMemory(plan, false);
}

// The caller holds changeMutex_ and has already stored the plan. Entries for accounts or offers
// that memory does not hold are passed over, yet the event carries the whole plan.
void OfferBook::applyPlanInMemory(const Plan& plan, bool everyAccount) {
    {
        std::lock_guard lock(memoryMutex_);
        // In the plan's order, so the last time of an offer planned twice wins, as in the store.
        // A plan lists an account's offers together: its position is looked up once per run.
        const std::string* account = nullptr;
        std::optional<std::size_t> position;
        for (const PlannedTime& entry : plan) {
            // The pointer refers into plan, which outlives the loop. A plan that mixes accounts
            // still gives the right result, only with more lookups.
            if (!account || *account != entry.userName) {
                account = &entry.userName;
                position = positionOf(entry.userName);
            }
            if (position) {
                forEachOffer(*position, entry.gid, [&](OfferRecord& offer) { offer.sendTime = entry.time; });
            }
        }
        // Noted once all the times are in and before memoryMutex_ is released, so whoever is woken
        // by it and then takes the lock reads the new times.
        notePlanChange();
    }
    events_.plannedTimesApplied(plan, everyAccount);
}

bool OfferBook::clearMarksOnANewDay(TimePoint now) {
    std::lock_guard change(changeMutex_);
    // The store decides whether a new day has begun; when it says no, the marks in memory stay and
    // no event is raised.
    if (!RepostDayTable(store_).lookAtDate(FormatLocalTimestamp(now),
                                           FormatLocalTimestamp(now + std::chrono::seconds(1)))) {
        return false;
    }
    {
        std::lock_guard lock(memoryMutex_);
        clearMarksInMemory();
    }
    events_.repostedMarksCleared();
    return true;
}

// Starts the day without asking whether the date has changed, so the marks in memory are cleared
// on each call.
void OfferBook::beginDay(TimePoint dayStart) {
    std::lock_guard change(changeMutex_);
    RepostDayTable(store_).startNewDay(FormatLocalTimestamp(dayStart));
    {
        std::lock_guard lock(memoryMutex_);
        clearMarksInMemory();
    }
    events_.repostedMarksCleared();
}

std::size_t OfferBook::accountCount() const {
    std::lock_guard lock(memoryMutex_);
    return accounts_.size();
}

Account OfferBook::accountAt(std::size_t position) const {
    std::lock_guard lock(memoryMutex_);
    // at() throws std::out_of_range for a position past the end. A removed account's position is
    // still valid and yields its emptied record.
    return accounts_.at(position);
}

Account OfferBook::credentialsAt(std::size_t position) const {
    std::lock_guard lock(memoryMutex_);
    const Account& account = accounts_.at(position);
    // Leaves out the offers and categories, which spares copying a large account when only the
    // login is needed.
    return Account{account.userName, account.password, {}, {}};
}

std::optional<std::size_t> OfferBook::findAccount(std::string_view userName) const {
    std::lock_guard lock(memoryMutex_);
    return positionOf(userName);
}

std::optional<Account> OfferBook::account(std::string_view userName) const {
    std::lock_guard lock(memoryMutex_);
    const auto position = positionOf(userName);
    return position ? std::optional<Account>(accounts_[*position]) : std::nullopt;
}

std::optional<std::string> OfferBook::password(std::string_view userName) const {
    std::lock_guard lock(memoryMutex_);
    const auto position = positionOf(userName);
    return position ? std::optional<std::string>(accounts_[*position].password) : std::nullopt;
}

std::size_t OfferBook::offerCount(std::string_view userName) const {
    std::lock_guard lock(memoryMutex_);
    const auto position = positionOf(userName);
    return position ? accounts_[*position].offers.size() : 0;
}

// Removed accounts are left out, so an index into this list is not a position: with position 1 of
// three removed, the second name belongs to position 2.
std::vector<std::string> OfferBook::accountNames() const {
    std::lock_guard lock(memoryMutex_);
    std::vector<std::string> names;
    for (const Account& account : accounts_) {
        if (!account.isDeleted()) {
            names.push_back(account.userName);
        }
    }
    return names;
}

std::optional<OfferRecord> OfferBook::offer(std::string_view userName, std::string_view gid) const {
    std::lock_guard lock(memoryMutex_);
    return offerIn(userName, gid);
}

// The caller holds memoryMutex_; offer() is the variant that takes it. The index only proposes
// candidates, and comparing the GID decides.
std::optional<OfferRecord> OfferBook::offerIn(std::string_view userName, std::string_view gid) const {
    const auto position = positionOf(userName);
    if (!position) {
        return std::nullopt;
    }
    const std::vector<OfferRecord>& offers = accounts_[*position].offers;
    const auto found = identifiers_[*position].find(
        gid, [&](std::size_t candidate) { return offers[candidate].gid == gid; });
    return found ? std::optional<OfferRecord>(offers[*found]) : std::nullopt;
}

std::vector<OfferRecord> OfferBook::everyOffer() const {
    return find({});
}

std::vector<OfferRecord> OfferBook::find(const OfferFilter& filter) const {
    const OfferMatch match(filter);
    std::lock_guard lock(memoryMutex_);
    std::size_t candidates = 0;
    for (const Account& account : accounts_) {
        candidates += match.takesAccount(account.userName) ? account.offers.size() : 0;
    }
    std::vector<OfferRecord> found;
    // Room for every candidate is only address space until it is written, and a million found
    // offers are then not moved again and again while the vector grows.
    found.reserve(candidates);
    for (const Account& account : accounts_) {
        if (!match.takesAccount(account.userName)) {
            continue;
        }
        if (match.takesEveryOffer()) {
            found.insert(found.end(), account.offers.begin(), account.offers.end());
            continue;
        }
        for (const OfferRecord& offer : account.offers) {
            if (match.matches(offer)) {
                found.push_back(offer);
            }
        }
    }
    // Gives back the spare room when less than half is used: of room for 1000, 400 found offers
    // are shrunk, while 500 keep it. Shrinking may move the offers once more, which is not worth
    // it for less.
    if (found.size() * 2 < found.capacity()) {
        found.shrink_to_fit();
    }
    return found;
}

std::vector<OfferRecord> OfferBook::categoryOffers(std::string_view category,
                                                   const std::optional<std::string>& userName) const {
    return find(OfferFilter{userName, std::string(category), {}, {}});
}

OfferBook::Reading OfferBook::read() const {
    return Reading(memoryMutex_, accounts_);
}

std::optional<std::size_t> OfferBook::positionOf(std::string_view userName) const {
    const auto found = positions_.find(userName);
    return found == positions_.end() ? std::nullopt : std::optional<std::size_t>(found->second);
}

// accounts_ and identifiers_ must grow together, because one position serves both. The name is
// read for positions_ before the account is moved from. The caller holds memoryMutex_.
std::size_t OfferBook::append(Account account) {
    const std::size_t position = accounts_.size();
    positions_.try_emplace(account.userName, position); // a name added twice is found where it was first
    accounts_.push_back(std::move(account));
    identifiers_.emplace_back();
    indexOffers(position);
    return position;
}

// The way to exchange an account's whole offer list, with memoryMutex_ held: it also notes the
// plan change and rebuilds the index, without which lookups would follow numbers of the old list.
void OfferBook::setOffers(std::size_t position, std::vector<OfferRecord> offers) {
    accounts_[position].offers = std::move(offers);
    notePlanChange();
    if (accounts_[position].offers.empty()) {
        // An empty vector can still own the memory of a large one.
        accounts_[position].offers.shrink_to_fit();
    }
    indexOffers(position);
}

// The index refers to offers by their place in the vector. Changing a sendTime or a mark leaves it
// valid; changing a GID, or adding, removing or reordering offers, requires building it again.
void OfferBook::indexOffers(std::size_t position) {
    const std::vector<OfferRecord>& offers = accounts_[position].offers;
    identifiers_[position].build(offers.size(),
                                 [&](std::size_t offer) -> std::string_view { return offers[offer].gid; });
}

// Can reach several offers with the same GID, where offerIn() returns just one. The callback may
// change an offer in place but not its GID or the vector. The caller holds memoryMutex_.
template <class Each> void OfferBook::forEachOffer(std::size_t position, std::string_view gid, Each each) {
    std::vector<OfferRecord>& offers = accounts_[position].offers;
    identifiers_[position].forEachOnPath(gid, [&](std::size_t candidate) {
        if (offers[candidate].gid == gid) {
            each(offers[candidate]);
        }
    });
}

// Returns false when the account or the GID is not in memory. The caller holds memoryMutex_ and
// raises the event after releasing it.
bool OfferBook::markInMemory(std::string_view userName, std::string_view gid) {
    bool found = false;
    if (const auto position = positionOf(userName)) {
        forEachOffer(*position, gid, [&](OfferRecord& offer) {
            offer.reposted = true;
            found = true;
        });
    }
    return found;
}

// Needs memoryMutex_ held. Planned times stay as they are, so no plan change is noted.
void OfferBook::clearMarksInMemory() {
    for (Account& account : accounts_) {
        for (OfferRecord& offer : account.offers) {
            offer.reposted = false;
        }
    }
}

} // namespace vemto
