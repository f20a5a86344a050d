#pragma once

#include "schedule/TimeOfDay.h"

#include <string>
#include <string_view>
#include <vector>

namespace vemto {

inline constexpr std::string_view kWindowSeparator = "---";
inline constexpr char kWindowEnd = '|';

// One daily window, start and end included. The texts are the canonical "HH:MM:SS" forms of
// start and end; for every text this program writes they are the texts as stored.
struct TimeWindow {
    std::string startText;
    std::string endText;
    TimeOfDay start = 0;
    TimeOfDay end = 0;

    int startHour() const { return start / 3600; }
    int endHour() const { return end / 3600; }
    TimeOfDay duration() const { return end - start; }
};

// The pieces of a time-window text, each without its closing "|", in order: every piece that
// ends at a "|"; whatever follows the last "|" is ignored. Pieces are returned as they are,
// malformed ones included, since the window dialog lists them all.
std::vector<std::string> TimeWindowPieces(std::string_view text);

// The time-window text of a list of pieces: each piece followed by "|".
std::string TimeWindowText(const std::vector<std::string>& pieces);

// True when text is a time of day written "H:MM:SS" or "HH:MM:SS" (hours 0-23).
bool IsTimeText(std::string_view text);

// Splits a piece at its first "---" into start and end texts; false when it holds none.
bool SplitWindowPiece(std::string_view piece, std::string_view& start, std::string_view& end);

// The windows of a time-window text, in text order. Only a stored text edited by hand can hold
// a malformed piece (no "---", a side that is no time of day, or an end not after its start):
// such a piece is skipped, so the computations work on the well-formed windows around it.
std::vector<TimeWindow> ReadTimeWindows(std::string_view text);

} // namespace vemto
