/*
 * Edits the list of window items behind the dialogs and keeps it in start order. AddTimeWindow
 * pads the picker texts, checks the new window against the listed items, inserts it and then
 * merges neighbours that touch. Merging compares texts, not seconds, which is why the padding
 * comes first. DeleteTimeWindow changes the list and the stored text together, whereas adding
 * changes the list alone.
 */
#include "schedule/TimeWindowItems.h"

#include "schedule/TimeOfDay.h"
#include "schedule/TimeWindow.h"

#include <algorithm>

namespace vemto {

namespace {

std::optional<std::string> CheckAgainstItem(std::string_view item, TimeOfDay newStart, TimeOfDay newEnd) {
    std::string_view start;
    std::string_view end;
    // Tested before the new window's own order, so an item without a separator is reported even
    // when the new times are wrong too.
    if (!SplitWindowPiece(item, start, end)) {
        return std::string(kBadWindowListMessage);
    }
    if (newEnd <= newStart) {
        return std::string(kWindowOrderMessage);
    }
    // Both comparisons are strict, so touching windows do not overlap: with 08:00:00 to 12:00:00
    // listed, a new start at 12:00:00 compares 43200 < 43200 and passes, leaving the pair to be
    // merged.
    if (newStart < ParseTimeOfDay(end) && newEnd > ParseTimeOfDay(start)) {
        return std::string(kWindowOverlapMessage);
    }
    return std::nullopt;
}

std::optional<std::string> CheckNewWindow(const std::vector<std::string>& items, TimeOfDay newStart,
                                          TimeOfDay newEnd) {
    // With no items the loop below never runs, so the order of the new times has to be checked
    // here.
    if (items.empty() && newEnd <= newStart) {
        return std::string(kWindowOrderMessage);
    }
    for (const auto& item : items) {
        if (auto refusal = CheckAgainstItem(item, newStart, newEnd)) {
            return refusal;
        }
    }
    return std::nullopt;
}

// The joined item when earlier ends exactly where later starts.
std::optional<std::string> JoinTouching(std::string_view earlier, std::string_view later) {
    std::string_view earlierStart, earlierEnd, laterStart, laterEnd;
    // Ends are compared as text, so "8:00:00" does not touch "08:00:00". "08:00:00---12:00:00" and
    // "12:00:00---14:00:00" become "08:00:00---14:00:00".
    if (!SplitWindowPiece(earlier, earlierStart, earlierEnd) ||
        !SplitWindowPiece(later, laterStart, laterEnd) || earlierEnd != laterStart) {
        return std::nullopt;
    }
    std::string joined(earlierStart);
    joined += kWindowSeparator;
    joined += laterEnd;
    return joined;
}

bool StartsPiece(std::string_view text, std::size_t position) {
    return position == 0 || text[position - 1] == kWindowEnd;
}

} // namespace

std::string PickerTimeText(std::string_view shown) {
    std::string text(shown);
    if (text.size() == 7) {
        text.insert(text.begin(), '0');
    }
    return text;
}

std::optional<std::string> AddTimeWindow(std::vector<std::string>& items, std::string_view pickerStart,
                                         std::string_view pickerEnd) {
    const std::string start = PickerTimeText(pickerStart);
    const std::string end = PickerTimeText(pickerEnd);
    if (auto refusal = CheckNewWindow(items, ParseTimeOfDay(start), ParseTimeOfDay(end))) {
        return refusal;
    }
    // The list is first changed here, after every check has passed. The start order makes touching
    // windows neighbours, so adding 10:00:00 to 12:00:00 between 08:00:00 to 10:00:00 and 12:00:00
    // to 14:00:00 leaves one item.
    InsertInStartOrder(items, start + std::string(kWindowSeparator) + end);
    MergeTouchingWindows(items);
    return std::nullopt;
}

void InsertInStartOrder(std::vector<std::string>& items, std::string item) {
    const TimeOfDay newStart = ParseTimeOfDay(item.substr(0, item.find(kWindowSeparator)));
    // Items without a separator are passed over, and a new item goes after those with the same
    // start. When no later start is found, this is end() and the item is appended.
    const auto later = std::find_if(items.begin(), items.end(), [&](const std::string& listed) {
        std::string_view start, end;
        return SplitWindowPiece(listed, start, end) && ParseTimeOfDay(start) > newStart;
    });
    items.insert(later, std::move(item));
}

std::optional<std::size_t> MergeTouchingWindows(std::vector<std::string>& items) {
    if (items.empty()) {
        return std::nullopt;
    }
    // One walk is enough: a joined item keeps its start, so the pairs before it stay as they were.
    for (std::size_t i = 0; i + 1 < items.size();) {
        if (auto joined = JoinTouching(items[i], items[i + 1])) {
            // The index stays put after a join, so the longer item is compared with its next
            // neighbour as well.
            items[i] = std::move(*joined);
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        } else {
            ++i;
        }
    }
    return items.size();
}

void DeleteTimeWindow(std::vector<std::string>& items, std::size_t index, std::string& text) {
    if (index >= items.size()) {
        return;
    }
    // The closing bar is part of the search, so an item cannot match just the beginning of a
    // longer piece.
    const std::string piece = items[index] + kWindowEnd;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        // Looking for "8:00:00---20:00:00|" also hits inside "18:00:00---20:00:00|" at position 1;
        // the character before it is "1", not a bar, so the search goes on.
        if (StartsPiece(text, at)) {
            text.erase(at, piece.size());
            break;
        }
    }
    // The item leaves the list even when the text held no matching piece.
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
}

std::string ShownWindowItem(std::string_view item) {
    std::string_view start;
    std::string_view end;
    // Well-formed as the computations read it: a window of its own.
    const bool wellFormed = ReadTimeWindows(std::string(item) + kWindowEnd).size() == 1;
    // The split is needed for well-formed items too, as it fills start and end; they are shown as
    // stored, without padding.
    if (!wellFormed || !SplitWindowPiece(item, start, end)) {
        return std::string(item);
    }
    return std::string(start) + " \u2013 " + std::string(end);
}

} // namespace vemto
