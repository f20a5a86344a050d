#pragma once

#include "model/Messenger.h"
#include "run/platform/PowerControl.h"
#include "system/Clock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace vemto {

// Who hears of the countdown: the window shows it with 取消, the command line prints it.
class PowerOffCountdownEvents {
public:
    virtual ~PowerOffCountdownEvents() = default;
    // Each second of the countdown, from kPowerOffCountdown down to 1.
    virtual void powerOffCountdown(int /*secondsLeft*/) {}
    // The countdown is over: poweringOff when the power-off has been asked for, false when it was
    // cancelled.
    virtual void powerOffCountdownEnded(bool /*poweringOff*/) {}
};

// The power-off a run's end asks for, given a minute first: the person at the computer sees it
// coming ("60 秒后关机") and may cancel it. It never comes while somebody works at the window: a
// run that ends within ten minutes of their last click or key leaves the computer on. Every wait
// goes through the clock; the power-off itself is the platform's.
class PowerOffCountdown : public PowerControl {
public:
    static constexpr int kSeconds = 60;
    static constexpr std::chrono::minutes kPresence{10};

    PowerOffCountdown(Clock& clock, PowerControl& power, Messenger& notices, PowerOffCountdownEvents& events);
    // Cancels a countdown under way and waits for its thread.
    ~PowerOffCountdown() override;

    PowerOffCountdown(const PowerOffCountdown&) = delete;
    PowerOffCountdown& operator=(const PowerOffCountdown&) = delete;

    // The run's end asks for the power-off: the countdown begins on a thread of its own (the
    // caller is not held up), unless one goes already or the person was at the window lately.
    void powerOff() override;
    // 取消, 停止, a new run, the program's end: no power-off. Waits until the countdown's thread
    // has told its end. False when no countdown was going.
    bool cancel();
    // The person clicked or typed in the window just now.
    void notePresence();
    bool counting() const;
    // Waits until a countdown under way has ended (at once when none goes); a stop request on
    // stop cancels it.
    void waitForEnd(std::stop_token stop);

private:
    void countDown(std::stop_token stop);
    bool personPresent() const; // with mutex_ held

    Clock& clock_;
    PowerControl& power_;
    Messenger& notices_;
    PowerOffCountdownEvents& events_;

    mutable std::mutex mutex_; // guards everything below
    std::condition_variable_any ended_;
    bool counting_ = false;
    std::jthread thread_;
    std::optional<TimePoint> lastPresence_;
};

// What the countdown tells the notice line, the command line and the group chat.
inline constexpr const char* kPowerOffCountdownNotice = "今天的重发已全部完成，60 秒后关机";
inline constexpr const char* kPowerOffCancelledNotice = "已取消关机";
inline constexpr const char* kPowerOffNowNotice = "正在关机";
inline constexpr const char* kPowerOffPresenceNotice =
    "今天的重发已全部完成；10 分钟内有人操作过窗口，这次不关机";

} // namespace vemto
