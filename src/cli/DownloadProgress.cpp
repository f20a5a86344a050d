/*
 * Turns download events into text on standard error. progressRange sets the total and restarts the
 * count, progressStep raises it, and finished completes the count and ends the bar's line; show
 * draws the state in between.
 */
#include "cli/DownloadProgress.h"

#include <algorithm>
#include <string>

namespace vemto {

namespace {

constexpr int kBarWidth = 30;
constexpr int kOffersPerStep = 2; // the download steps the progress for every second offer

} // namespace

DownloadProgress::DownloadProgress(Console& console, bool bar) : console_(console), bar_(bar) {}

void DownloadProgress::progressRange(int published) {
    published_ = published;
    read_ = 0;
    // No tenth equals -1, so the first show() prints a line even at 0 offers read.
    shownTenth_ = -1;
    show();
}

void DownloadProgress::progressStep() {
    read_ = std::min(read_ + kOffersPerStep, published_);
    show();
}

void DownloadProgress::finished(DownloadOutcome outcome) {
    outcome_ = outcome;
    if (outcome == DownloadOutcome::Completed && read_ < published_) {
        read_ = published_; // the last odd offer takes no step of its own
        show();
    }
    if (bar_) {
        console_.endStatus();
    }
}

int DownloadProgress::tenthOf(int count) const {
    // Of 25 offers, 2 read give tenth 0 and 4 read give tenth 1, which prints a new line; an empty
    // list counts as complete, without a division by zero.
    return published_ > 0 ? count * 10 / published_ : 10;
}

void DownloadProgress::show() {
    const std::string counts = std::to_string(read_) + "/" + std::to_string(published_);
    if (!bar_) {
        if (tenthOf(read_) != shownTenth_) {
            shownTenth_ = tenthOf(read_);
            console_.message("读取数据进度: " + counts);
        }
        return;
    }
    const int filled = published_ > 0 ? read_ * kBarWidth / published_ : kBarWidth;
    console_.status("读取数据进度: [" + std::string(filled, '#') + std::string(kBarWidth - filled, '-') +
                    "] " + counts);
}

} // namespace vemto
