/*
 * Queues attempts in memory and writes them in batches from one background thread. add() only
 * appends to pending_; work() wakes after the interval or once a full batch waits, then calls
 * flush(). That swaps the list out under mutex_ and writes it under writeMutex_, so add() is not
 * held up by a transaction.
 */
#include "run/HistoryWriter.h"

#include "store/StoreError.h"

namespace vemto {

namespace {
// A batch this large is written at once, without waiting for the interval.
constexpr std::size_t kBatchSize = 1000;
// What is kept while the store refuses to take it.
constexpr std::size_t kPendingLimit = 100000;
} // namespace

HistoryWriter::HistoryWriter(LocalStore& store, Messenger& messenger, std::chrono::milliseconds interval)
    : store_(store), messenger_(messenger), interval_(interval),
      thread_([this](std::stop_token stop) { work(stop); }) {}

// Joined before the last flush, which then picks up whatever the thread's final pass left behind.
HistoryWriter::~HistoryWriter() {
    thread_.request_stop();
    thread_.join();
    flush();
}

void HistoryWriter::add(HistoryEntry entry) {
    bool full = false;
    {
        std::lock_guard lock(mutex_);
        if (pending_.size() >= kPendingLimit) {
            return; // the store has refused for long; the notice has told so
        }
        pending_.push_back(std::move(entry));
        full = pending_.size() >= kBatchSize;
    }
    if (full) {
        wake_.notify_one();
    }
}

void HistoryWriter::flush() {
    // Always taken before mutex_; the opposite order could deadlock.
    std::lock_guard write(writeMutex_);
    std::vector<HistoryEntry> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(pending_);
    }
    if (batch.empty()) {
        return;
    }
    try {
        store_.transaction([&] {
            HistoryTable history(store_);
            for (const HistoryEntry& entry : batch) {
                history.add(entry);
            }
        });
        failing_ = false;
    } catch (const StoreError& error) {
        if (!failing_) {
            messenger_.notify(DatabaseErrorMessage(error));
            failing_ = true;
        }
        // The failed batch goes in front of what arrived meanwhile: 40 refused and 3 new entries
        // become 43, oldest first.
        std::lock_guard lock(mutex_);
        batch.insert(batch.end(), std::make_move_iterator(pending_.begin()),
                     std::make_move_iterator(pending_.end()));
        pending_ = std::move(batch);
    }
}

void HistoryWriter::work(std::stop_token stop) {
    while (!stop.stop_requested()) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, stop, interval_, [&] { return pending_.size() >= kBatchSize; });
        }
        flush();
    }
}

} // namespace vemto
