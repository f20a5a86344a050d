#include "ui/NoticeThrottle.h"

#include "model/NoticeSummary.h"

namespace vemto {

std::optional<std::string> NoticeThrottle::add(const std::string& text, TimePoint now) {
    if (kept_ == 0 && (!lastShown_ || now - *lastShown_ >= gap_)) {
        return show(text, now);
    }
    ++kept_;
    lastKept_ = text;
    return due(now);
}

std::optional<std::string> NoticeThrottle::due(TimePoint now) {
    if (kept_ == 0 || (lastShown_ && now - *lastShown_ < gap_)) {
        return std::nullopt;
    }
    std::string text = NoticeSummary(kept_, lastKept_);
    kept_ = 0;
    lastKept_.clear();
    return show(std::move(text), now);
}

std::optional<NoticeThrottle::TimePoint> NoticeThrottle::nextDue() const {
    if (kept_ == 0) {
        return std::nullopt;
    }
    return lastShown_ ? *lastShown_ + gap_ : TimePoint{};
}

std::optional<std::string> NoticeThrottle::show(std::string text, TimePoint now) {
    lastShown_ = now;
    return text;
}

} // namespace vemto
