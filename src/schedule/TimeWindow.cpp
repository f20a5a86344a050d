/*
 * Converts a time-window text such as "08:00:00---12:00:00|" to pieces and back, and reads it into
 * checked windows. TimeWindowPieces only cuts at the bars and judges nothing. ReadTimeWindows
 * sends each piece on to WindowFromPiece, which splits it, checks both sides and only then
 * computes seconds.
 */
#include "schedule/TimeWindow.h"

#include <optional>

namespace vemto {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Needs digits at pos and pos + 1; IsTimeText calls it only after the whole text has matched its
// pattern.
int TwoDigits(std::string_view text, std::size_t pos) {
    return (text[pos] - '0') * 10 + (text[pos + 1] - '0');
}

std::optional<TimeWindow> WindowFromPiece(std::string_view piece) {
    std::string_view start;
    std::string_view end;
    // IsTimeText has to come before the parsing, since ParseTimeOfDay reads missing numbers as 0
    // and sets no upper limit on hours or minutes.
    if (!SplitWindowPiece(piece, start, end) || !IsTimeText(start) || !IsTimeText(end)) {
        return std::nullopt;
    }
    TimeWindow window;
    window.start = ParseTimeOfDay(start);
    window.end = ParseTimeOfDay(end);
    // A window cannot cross midnight: "22:00:00---02:00:00" gives 79200 and 7200 and is dropped,
    // as is one of zero length.
    if (window.end <= window.start) {
        return std::nullopt;
    }
    window.startText = FormatTimeOfDay(window.start);
    window.endText = FormatTimeOfDay(window.end);
    return window;
}

} // namespace

std::vector<std::string> TimeWindowPieces(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (std::size_t bar = text.find(kWindowEnd); bar != std::string_view::npos;
         bar = text.find(kWindowEnd, from)) {
        pieces.emplace_back(text.substr(from, bar - from));
        // Continues just past the bar, so "a|b|c" gives "a" and "b", and two bars in a row give an
        // empty piece.
        from = bar + 1;
    }
    return pieces;
}

std::string TimeWindowText(const std::vector<std::string>& pieces) {
    std::string text;
    for (const auto& piece : pieces) {
        text += piece;
        text += kWindowEnd;
    }
    return text;
}

bool IsTimeText(std::string_view text) {
    // Any length other than 8 gets the seven-character pattern, so the size test below refuses all
    // but 7 and 8.
    const std::string_view pattern = text.size() == 8 ? "00:00:00" : "0:00:00";
    if (text.size() != pattern.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (pattern[i] == ':' ? text[i] != ':' : !IsDigit(text[i])) {
            return false;
        }
    }
    // The minutes start five characters from the end: at 3 in "08:00:00" and at 2 in "8:00:00".
    const std::size_t minutes = pattern.size() - 5;
    const int hours = text.size() == 8 ? TwoDigits(text, 0) : text[0] - '0';
    return hours < 24 && TwoDigits(text, minutes) < 60 && TwoDigits(text, minutes + 3) < 60;
}

bool SplitWindowPiece(std::string_view piece, std::string_view& start, std::string_view& end) {
    const std::size_t separator = piece.find(kWindowSeparator);
    if (separator == std::string_view::npos) {
        return false;
    }
    // Both results are views into the piece and last only as long as its characters do. They are
    // left untouched when false is returned.
    start = piece.substr(0, separator);
    end = piece.substr(separator + kWindowSeparator.size());
    return true;
}

std::vector<TimeWindow> ReadTimeWindows(std::string_view text) {
    std::vector<TimeWindow> windows;
    for (const auto& piece : TimeWindowPieces(text)) {
        if (auto window = WindowFromPiece(piece)) {
            windows.push_back(std::move(*window));
        }
    }
    return windows;
}

} // namespace vemto
