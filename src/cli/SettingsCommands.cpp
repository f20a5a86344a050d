/*
 * Shows and changes the stored time windows and publish rules. Each command checks the form of its
 * arguments first, then asks for the store and ends as failed without one. A change reads what is
 * stored, applies the new values in memory through the schedule helpers, saves only if nothing was
 * refused, and prints the result in the same form as the matching list or show command.
 */
#include "cli/ArgumentList.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/OutputField.h"
#include "schedule/PublishRuleEditor.h"
#include "schedule/TimeWindow.h"
#include "schedule/TimeWindowItems.h"

#include <algorithm>

namespace vemto {

namespace {

// The two times of "window add" or "window delete", checked as the time pickers would
// guarantee them.
std::pair<std::string, std::string> WindowTimes(const std::vector<std::string>& args) {
    const ArgumentList list = ArgumentList::parse(args, {});
    list.expectWords(2, 2);
    for (const std::string& time : list.words()) {
        if (!IsTimeText(time)) {
            throw UsageError("not a time of day: \"" + time + "\" (use HH:MM:SS)");
        }
    }
    return {list.words()[0], list.words()[1]};
}

// A piece that does not split into two times is printed whole in a single column, so it still
// shows up in the list.
void PrintWindows(Console& console, const std::vector<std::string>& items) {
    for (const std::string& item : items) {
        std::string_view start;
        std::string_view end;
        console.result(SplitWindowPiece(item, start, end) ? OutputField(start) + "\t" + OutputField(end)
                                                          : OutputField(item));
    }
}

// Cuts trailing spaces only: in "5 10 " the last other character is at index 3, so the first four
// characters, "5 10", remain. A text of nothing but spaces gives an empty value.
std::string RuleValues(const std::string& ruleText) {
    const std::size_t last = ruleText.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : ruleText.substr(0, last + 1);
}

void PrintRules(Console& console, const PublishRules& rules) {
    console.result("minutes\t" + RuleValues(rules.minuteRule));
    console.result("seconds\t" + RuleValues(rules.secondRule));
}

} // namespace

int WindowListCommand(CliContext& context, const std::vector<std::string>& args) {
    ArgumentList::parse(args, {}).expectWords(0, 0);
    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    PrintWindows(context.console(), TimeWindowPieces(core->readTimeWindowText()));
    return kExitDone;
}

int WindowAddCommand(CliContext& context, const std::vector<std::string>& args) {
    const auto [start, end] = WindowTimes(args);
    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    std::vector<std::string> items = TimeWindowPieces(core->readTimeWindowText());
    // A returned text is the reason for the refusal; leaving here keeps the stored windows as they
    // were.
    if (const auto refusal = AddTimeWindow(items, start, end)) {
        context.ui().showMessage(*refusal);
        return kExitFailed;
    }
    core->saveTimeWindowText(TimeWindowText(items));
    PrintWindows(context.console(), items);
    return kExitDone;
}

int WindowDeleteCommand(CliContext& context, const std::vector<std::string>& args) {
    const auto [start, end] = WindowTimes(args);
    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    std::string text = core->readTimeWindowText();
    std::vector<std::string> items = TimeWindowPieces(text);
    // The window is looked up by its text, so both times go through PickerTimeText and are joined
    // with the separator first. The match has to be exact, and of equal entries the first is
    // taken.
    const std::string item = PickerTimeText(start) + std::string(kWindowSeparator) + PickerTimeText(end);
    const auto found = std::find(items.begin(), items.end(), item);
    if (found == items.end()) {
        context.console().message("No time window " + item + ".");
        return kExitFailed;
    }
    // Takes the text as well as the list: what is saved next is text, not a string rebuilt from
    // items as when adding.
    DeleteTimeWindow(items, static_cast<std::size_t>(found - items.begin()), text);
    core->saveTimeWindowText(text);
    PrintWindows(context.console(), items);
    return kExitDone;
}

int RulesShowCommand(CliContext& context, const std::vector<std::string>& args) {
    ArgumentList::parse(args, {}).expectWords(0, 0);
    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    PrintRules(context.console(), core->readPublishRules());
    return kExitDone;
}

int RulesSetCommand(CliContext& context, const std::vector<std::string>& args) {
    const ArgumentList list = ArgumentList::parse(args, {});
    // Exactly two words, handed to confirm in this order; a value list that contains spaces has to
    // be quoted in the shell to count as one.
    list.expectWords(2, 2);
    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    PublishRules rules = core->readPublishRules();
    PublishRuleEditor editor;
    editor.show(rules);
    // confirm also gets rules, and the same object is saved and printed below once there is no
    // refusal.
    if (const auto refusal = editor.confirm(list.words()[0], list.words()[1], rules)) {
        context.ui().showMessage(refusal->message);
        return kExitFailed;
    }
    core->savePublishRules(rules);
    PrintRules(context.console(), rules);
    return kExitDone;
}

} // namespace vemto
