#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace vemto {

// Keeps tray messages to at most one a minute: a notice that comes sooner after the last one
// shown is kept, and the kept ones are shown together once the minute has passed.
class NoticeThrottle {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit NoticeThrottle(std::chrono::seconds gap = std::chrono::minutes(1)) : gap_(gap) {}

    // A new notice; returns the message to show now, or nothing when it is kept for later.
    std::optional<std::string> add(const std::string& text, TimePoint now);
    // The kept notices summed up, once the gap since the last message has passed; else nothing.
    std::optional<std::string> due(TimePoint now);
    // When due() will have something to show; nothing when no notice is kept.
    std::optional<TimePoint> nextDue() const;

private:
    std::optional<std::string> show(std::string text, TimePoint now);

    std::chrono::seconds gap_;
    std::optional<TimePoint> lastShown_;
    int kept_ = 0;
    std::string lastKept_;
};

} // namespace vemto
