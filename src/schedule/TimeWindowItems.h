#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemto {

// The operations of the time-window dialogs on their list of items. An item is one window's
// piece without its "|" (start, "---", end), in the order of the time-window text.

inline constexpr std::string_view kBadWindowListMessage = "列表里数据不正确，请与开发者联系";
inline constexpr std::string_view kWindowOrderMessage = "设置的时间顺序不对，请重新设置";
inline constexpr std::string_view kWindowOverlapMessage = "设置的时间段重叠，请重新设置";

// How a list shows an item to the person: "08:00:00 – 20:00:00" (an en dash between spaces).
// A malformed item (see ReadTimeWindows) is shown as stored, so it can be told apart and deleted.
std::string ShownWindowItem(std::string_view item);

// A time picker's shown text as a time text: exactly 7 characters ("8:00:00") get a leading "0".
std::string PickerTimeText(std::string_view shown);

// Adds the window from pickerStart to pickerEnd (the pickers' shown texts, so times of day; a
// caller with texts from elsewhere checks them with IsTimeText first) in start order and
// joins touching neighbours. Returns the message that refuses it (an item without "---", an end
// not after the start, an overlap), checked item by item from the first; items are then unchanged.
// Afterwards the caller rebuilds the time-window text (TimeWindowText) and saves it.
std::optional<std::string> AddTimeWindow(std::vector<std::string>& items, std::string_view pickerStart,
                                         std::string_view pickerEnd);

// Inserts item before the first item whose start is later than its own, or at the end.
void InsertInStartOrder(std::vector<std::string>& items, std::string item);

// Joins every neighbouring pair where the earlier item's end text equals the later one's start
// text, character for character. Returns the number of items left, or nothing for an empty list.
// An item without "---" is never joined and keeps its place, so no well-formed window is lost.
std::optional<std::size_t> MergeTouchingWindows(std::vector<std::string>& items);

// Deletes the item at index from items and its piece (the item and "|") from text. The piece is
// removed at its first occurrence that starts a piece of the text, never from inside another one.
void DeleteTimeWindow(std::vector<std::string>& items, std::size_t index, std::string& text);

} // namespace vemto
