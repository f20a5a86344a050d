#pragma once

#include "model/Messenger.h"
#include "store/HistoryTable.h"
#include "store/LocalStore.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace vemto {

// Writes the run history in the background. An attempt is handed over in a moment and written
// with the others of the same half second in one transaction: recording never makes a repost
// wait for the disk. Readers flush first, so what they read is complete.
class HistoryWriter {
public:
    explicit HistoryWriter(LocalStore& store, Messenger& messenger,
                           std::chrono::milliseconds interval = std::chrono::milliseconds(500));
    // Writes what is still pending.
    ~HistoryWriter();

    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    void add(HistoryEntry entry);
    // Writes what is pending now, in the order it was added. A store error is a notice; the
    // attempts are kept and tried again (up to a limit, so a broken disk cannot fill memory).
    void flush();

private:
    void work(std::stop_token stop);

    LocalStore& store_;
    Messenger& messenger_;
    std::chrono::milliseconds interval_;
    std::mutex writeMutex_; // one write at a time, so rows land in the order they came
    std::mutex mutex_;      // guards pending_
    std::condition_variable_any wake_;
    std::vector<HistoryEntry> pending_;
    bool failing_ = false; // guarded by writeMutex_; the error has been told
    std::jthread thread_;
};

} // namespace vemto
