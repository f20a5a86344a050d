/*
 * Checks the time windows from the stored text to the dialog's list and back. The text is a row of
 * start---end pieces, each closed by a bar; TimeWindowPieces splits it into items and
 * TimeWindowText joins them again. ReadTimeWindows keeps only the well-formed windows for
 * planning, while the item functions keep malformed pieces so that editing does not lose them.
 * Adding, merging and deleting change the item list in place, and the caller saves the resulting
 * text through ScheduleSettingsTable.
 */
#include "schedule/TimeWindow.h"

#include "schedule/TimeWindowItems.h"
#include "store/ScheduleSettingsTable.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <optional>

namespace vemto {
namespace {

using Items = std::vector<std::string>;

TEST(TimeWindowText, PiecesEndAtBarsAndWhatFollowsTheLastIsIgnored) {
    // Splitting does not judge the pieces: an empty one and "junk" come through as items. A window
    // cut off before its bar is dropped, even if it looks nearly complete.
    const std::pair<const char*, Items> cases[] = {
        {"", {}},
        {"08:00:00---12:00:00|14:00:00---18:00:00|", {"08:00:00---12:00:00", "14:00:00---18:00:00"}},
        {"08:00:00---12:00:00|14:00:00---18:00", {"08:00:00---12:00:00"}},
        {"no bar at all", {}},
        {"|junk|", {"", "junk"}},
    };
    for (const auto& [text, pieces] : cases) {
        EXPECT_EQ(TimeWindowPieces(text), pieces) << text;
    }
    // Every item gets a bar, the last one too; without it the next read would drop that window.
    EXPECT_EQ(TimeWindowText({"08:00:00---12:00:00", "14:00:00---18:00:00"}),
              "08:00:00---12:00:00|14:00:00---18:00:00|");
    EXPECT_EQ(TimeWindowText({}), "");
}

TEST(TimeWindowText, MalformedPiecesAreSkippedAndTheWellFormedWindowsKept) {
    // Beyond the cases marked here, hour 25, minute 61 and a piece with two separators are skipped
    // as well. "9:30:00" is accepted and comes out as "09:30:00". The last piece has no bar.
    const std::string text = "08:00:00---12:00:00|"
                             "no separator|"
                             "13:00:00---12:00:00|" // ends before it starts
                             "15:00:00---15:00:00|" // ends where it starts
                             "ab---cd|"
                             "25:00:00---26:00:00|"
                             "08:61:00---09:00:00|"
                             "14:00:00---18:00:00---19:00:00|"
                             "9:30:00---10:00:00|"
                             "14:00:00---18:00:00|"
                             "20:00:00---21:00";
    std::vector<std::pair<std::string, std::string>> windows;
    for (const TimeWindow& window : ReadTimeWindows(text)) {
        windows.emplace_back(window.startText, window.endText);
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"08:00:00", "12:00:00"}, {"09:30:00", "10:00:00"}, {"14:00:00", "18:00:00"}};
    EXPECT_EQ(windows, expected);
}

TEST(TimeWindowText, WindowKnowsItsHoursAndDuration) {
    const auto windows = ReadTimeWindows("08:30:00---10:15:00|");
    ASSERT_EQ(windows.size(), 1u);
    // endHour is the hour the end falls in, not rounded up: 10:15:00 gives 10. The duration is 1
    // hour 45 minutes, or 6300 seconds.
    EXPECT_EQ(windows[0].startHour(), 8);
    EXPECT_EQ(windows[0].endHour(), 10);
    EXPECT_EQ(windows[0].duration(), 6300);
}

struct AddCase {
    const char* name;
    Items before;
    const char* start;
    const char* end;
    Items after; // unchanged when refused
    // Empty when the window is accepted.
    std::optional<std::string_view> refusal;
};

TEST(AddTimeWindow, ChecksInsertsInStartOrderAndJoinsTouchingWindows) {
    // Windows that share only an end point do not overlap; they are joined. Adding 10:00:00 to
    // 12:00:00 between 08:00:00---10:00:00 and 12:00:00---14:00:00 touches both, so one item is
    // left of three. The checks run along the list and the first failure decides the message,
    // which is why a bad item counts before a wrong order only when it comes first. An empty list
    // still has its order checked.
    const AddCase cases[] = {
        {"first window", {}, "08:00:00", "12:00:00", {"08:00:00---12:00:00"}, {}},
        {"seven-character picker text", {}, "8:00:00", "10:00:00", {"08:00:00---10:00:00"}, {}},
        {"touching the end joins",
         {"08:00:00---12:00:00"},
         "12:00:00",
         "13:00:00",
         {"08:00:00---13:00:00"},
         {}},
        {"touching the start joins",
         {"08:00:00---12:00:00"},
         "06:00:00",
         "08:00:00",
         {"06:00:00---12:00:00"},
         {}},
        {"filling a gap joins all three",
         {"08:00:00---10:00:00", "12:00:00---14:00:00"},
         "10:00:00",
         "12:00:00",
         {"08:00:00---14:00:00"},
         {}},
        {"earlier than every window goes first",
         {"08:00:00---09:00:00", "10:00:00---11:00:00"},
         "06:00:00",
         "07:00:00",
         {"06:00:00---07:00:00", "08:00:00---09:00:00", "10:00:00---11:00:00"},
         {}},
        {"between two windows",
         {"08:00:00---09:00:00", "12:00:00---13:00:00"},
         "10:00:00",
         "11:00:00",
         {"08:00:00---09:00:00", "10:00:00---11:00:00", "12:00:00---13:00:00"},
         {}},
        {"inside a window",
         {"08:00:00---12:00:00"},
         "09:00:00",
         "10:00:00",
         {"08:00:00---12:00:00"},
         kWindowOverlapMessage},
        {"around a window",
         {"08:00:00---12:00:00"},
         "07:00:00",
         "13:00:00",
         {"08:00:00---12:00:00"},
         kWindowOverlapMessage},
        {"start equal to end, empty list", {}, "08:00:00", "08:00:00", {}, kWindowOrderMessage},
        {"end before start",
         {"08:00:00---12:00:00"},
         "15:00:00",
         "14:00:00",
         {"08:00:00---12:00:00"},
         kWindowOrderMessage},
        {"item without separator",
         {"08:00:00---12:00:00", "junk"},
         "13:00:00",
         "14:00:00",
         {"08:00:00---12:00:00", "junk"},
         kBadWindowListMessage},
        {"checks go item by item: order before a later bad item",
         {"08:00:00---12:00:00", "junk"},
         "15:00:00",
         "14:00:00",
         {"08:00:00---12:00:00", "junk"},
         kWindowOrderMessage},
        {"bad first item refuses even a wrong order",
         {"junk"},
         "15:00:00",
         "14:00:00",
         {"junk"},
         kBadWindowListMessage},
    };
    for (const auto& c : cases) {
        // AddTimeWindow edits the list it is given, so it gets a copy and the case keeps the
        // original.
        Items items = c.before;
        const auto refusal = AddTimeWindow(items, c.start, c.end);
        EXPECT_EQ(refusal, c.refusal ? std::optional<std::string>(std::string(*c.refusal)) : std::nullopt)
            << c.name;
        EXPECT_EQ(items, c.after) << c.name;
    }
}

TEST(PickerTimeText, OnlySevenCharacterTextsGetALeadingZero) {
    // The padding matters because touching windows are found by comparing text, where "8:00:00"
    // and "08:00:00" differ.
    EXPECT_EQ(PickerTimeText("8:00:00"), "08:00:00");
    EXPECT_EQ(PickerTimeText("10:00:00"), "10:00:00");
}

TEST(ShownWindowItem, WellFormedItemsGetADashAndOthersShowAsStored) {
    // Only the separator changes for display: "8:00:00" gets no leading zero. "08:00" is not
    // accepted as a time here, although ParseTimeOfDay would read it as 28800.
    const std::pair<const char*, const char*> cases[] = {
        {"08:00:00---20:00:00", "08:00:00 \u2013 20:00:00"},
        {"8:00:00---9:30:00", "8:00:00 \u2013 9:30:00"},
        {"08:00:00-20:00:00", "08:00:00-20:00:00"},     // no "---"
        {"08:00:00---", "08:00:00---"},                 // no end
        {"08:00---20:00:00", "08:00---20:00:00"},       // no time of day
        {"20:00:00---08:00:00", "20:00:00---08:00:00"}, // end before start
        {"08:00:00---20:00:00---21:00:00", "08:00:00---20:00:00---21:00:00"},
        {"", ""},
    };
    for (const auto& [stored, shown] : cases) {
        EXPECT_EQ(ShownWindowItem(stored), shown) << stored;
    }
}

TEST(MergeTouchingWindows, JoinsChainsAndNeverLosesAnItem) {
    // Only neighbours are joined. A malformed item between two touching windows keeps them apart,
    // while one in front does not stop the windows behind it from joining.
    const std::pair<Items, Items> cases[] = {
        {{"08:00:00---10:00:00", "10:00:00---12:00:00", "12:00:00---14:00:00"}, {"08:00:00---14:00:00"}},
        {{"08:00:00---10:00:00", "11:00:00---12:00:00"}, {"08:00:00---10:00:00", "11:00:00---12:00:00"}},
        // character for character: 8:00:00 is not 08:00:00
        {{"06:00:00---8:00:00", "08:00:00---09:00:00"}, {"06:00:00---8:00:00", "08:00:00---09:00:00"}},
        {{"08:00:00---10:00:00", "junk", "10:00:00---12:00:00"},
         {"08:00:00---10:00:00", "junk", "10:00:00---12:00:00"}},
        {{"junk", "08:00:00---10:00:00", "10:00:00---12:00:00"}, {"junk", "08:00:00---12:00:00"}},
    };
    for (const auto& [before, after] : cases) {
        Items items = before;
        // The result is the number of items left after joining; for an empty list it is nullopt,
        // not 0.
        EXPECT_EQ(MergeTouchingWindows(items), after.size()) << testing::PrintToString(before);
        EXPECT_EQ(items, after);
    }
    Items empty;
    EXPECT_EQ(MergeTouchingWindows(empty), std::nullopt);
}

TEST(DeleteTimeWindow, RemovesTheItemAndItsPieceOfTheText) {
    struct Case {
        Items items;
        std::size_t index;
        std::string text;
        Items itemsAfter;
        std::string textAfter;
    };
    // In the third case the deleted piece also occurs inside the first, after its x. A plain text
    // search would cut there and leave "x" in front of the wrong piece, so whole pieces have to be
    // matched. Index 3 is past the end of the list and changes neither items nor text.
    const Case cases[] = {
        {{"08:00:00---12:00:00", "14:00:00---18:00:00"},
         1,
         "08:00:00---12:00:00|14:00:00---18:00:00|",
         {"08:00:00---12:00:00"},
         "08:00:00---12:00:00|"},
        {{"08:00:00---12:00:00"}, 0, "08:00:00---12:00:00|", {}, ""},
        // a hand-edited piece that ends like the deleted one keeps its place
        {{"x08:00:00---12:00:00", "08:00:00---12:00:00"},
         1,
         "x08:00:00---12:00:00|08:00:00---12:00:00|",
         {"x08:00:00---12:00:00"},
         "x08:00:00---12:00:00|"},
        {{"08:00:00---12:00:00"}, 3, "08:00:00---12:00:00|", {"08:00:00---12:00:00"}, "08:00:00---12:00:00|"},
    };
    for (const auto& c : cases) {
        Items items = c.items;
        std::string text = c.text;
        DeleteTimeWindow(items, c.index, text);
        EXPECT_EQ(items, c.itemsAfter) << c.text;
        EXPECT_EQ(text, c.textAfter) << c.text;
    }
}

TEST(SaveTimeWindowText, KeepsAtMostOneRowAndNoneForAnEmptyText) {
    test::TestDatabase db;
    auto rows = [&] {
        std::vector<std::string> texts;
        // Reads every row, so a save that added a row instead of replacing the old one would show
        // as two texts.
        for (const auto row : db.store().query("SELECT timespan FROM tbl_config")) {
            texts.push_back(row.text("timespan"));
        }
        return texts;
    };
    ScheduleSettingsTable(db.store()).saveTimeWindowText("08:00:00---12:00:00|");
    ScheduleSettingsTable(db.store()).saveTimeWindowText("08:00:00---12:00:00|14:00:00---18:00:00|");
    EXPECT_EQ(rows(), (std::vector<std::string>{"08:00:00---12:00:00|14:00:00---18:00:00|"}));
    // Saving an empty text removes the row rather than storing an empty one.
    ScheduleSettingsTable(db.store()).saveTimeWindowText("");
    EXPECT_TRUE(rows().empty());
}

TEST(TimeWindowDialog, AddedAndDeletedWindowsAreStoredAtOnce) {
    test::TestDatabase db;
    // Follows the dialog's steps: split the stored text, add to the items, join them and save. The
    // refusal is empty on success, hence ASSERT_FALSE.
    Items items = TimeWindowPieces("");
    ASSERT_FALSE(AddTimeWindow(items, "8:00:00", "12:00:00"));
    std::string text = TimeWindowText(items);
    ScheduleSettingsTable(db.store()).saveTimeWindowText(text);
    // Reopening shows that the window reached the database itself. It was typed as 8:00:00 and is
    // stored with its leading zero.
    db.reopen();
    EXPECT_EQ(db.store().query("SELECT timespan FROM tbl_config")[0].text("timespan"),
              "08:00:00---12:00:00|");

    // items and text describe the same list and are changed together here, so the text can be
    // saved without joining the items again.
    DeleteTimeWindow(items, 0, text);
    ScheduleSettingsTable(db.store()).saveTimeWindowText(text);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(db.store().query("SELECT timespan FROM tbl_config").empty());
}

} // namespace
} // namespace vemto
