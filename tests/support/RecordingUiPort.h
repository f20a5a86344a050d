#pragma once

#include "app/UiPort.h"
#include "support/RecordingMessenger.h"
#include "support/RecordingRunEvents.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace vemto::test {

// A UiPort that records what the core shows: boxes and questions (answered from a script,
// OK by default) through its messenger part, run and repost events as lines, downloads,
// network waits and the offer book's changes as lines too ("download range 3", "download
// Completed", "network wait seller01", "offers replaced seller01").
class RecordingUiPort : public UiPort {
public:
    void showMessage(const std::string& text, const std::string& caption, std::stop_token stop) override;
    bool askOkCancel(const std::string& text, const std::string& caption, std::stop_token stop) override;
    void notify(const std::string& text) override;
    void offerReposted(const std::string& gid, const std::string& userName) override;
    void repostedMarksCleared() override;
    void runLockChanged(bool locked) override;
    void runBegan() override;
    void offerRepostedNow(int row, const std::string& gid) override;
    void offersReplaced(const std::string& userName) override;
    void offersCleared(const std::string& userName) override;
    void accountRemoved(const std::string& userName) override;
    void progressRange(int published) override;
    void finished(DownloadOutcome outcome) override;
    void networkWaitChanged(const std::string& userName, bool waiting) override;

    RecordingMessenger messenger;
    RecordingRunEvents events;

    std::vector<std::string> lines() const;
    std::size_t count(const std::string& line) const;
    // Waits (real time, at most 20 s) until line has been recorded count times.
    bool waitFor(const std::string& line, std::size_t count = 1) const;

private:
    void add(std::string line);
    mutable std::mutex mutex_;
    mutable std::condition_variable added_;
    std::vector<std::string> lines_;
};

} // namespace vemto::test
