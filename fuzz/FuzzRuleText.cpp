// The publish rules as typed: checked and written in their stored form, as minute and as
// second rule.
#include "FuzzCheck.h"
#include "schedule/NormalizeRuleText.h"
#include "schedule/RuleValues.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using vemto::fuzz::Check;

// Feeds any bytes to NormalizeRuleText, once as minute and once as second rule, and aborts when a
// property breaks. Accepted text must be in the stored form, checked by character and again
// through the values ReadRuleValues gives back; refused text must carry the message that fits it.
void CheckStoredForm(const std::string& working, vemto::RuleKind kind) {
    Check(!working.empty() && working.back() == ' ', "every value is followed by one space");
    Check(working.find("  ") == std::string::npos && working.front() != ' ', "one space between values");
    for (const char c : working) {
        Check(c == ' ' || (c >= '0' && c <= '9'), "digits and spaces only");
    }
    const std::vector<int> values = vemto::ReadRuleValues(working);
    Check(!values.empty(), "at least one value");
    Check(std::is_sorted(values.begin(), values.end()), "values in ascending order");
    for (const int value : values) {
        Check(value >= 0 && value < 60, "values from 0 to 59");
        // With 5 present, 15 fails since 15 % 10 is 5, while 10 may stay unless 0 is there.
        if (kind == vemto::RuleKind::Minute && value >= 10) {
            Check(std::find(values.begin(), values.end(), value % 10) == values.end(),
                  "no minute that a one-digit value stands for already");
        }
    }
    // Writing the values back exposes what reading hides: "05 " would read as 5 but come back as
    // "5 ".
    std::string written;
    for (const int value : values) {
        written += std::to_string(value) + ' ';
    }
    Check(written == working, "each value written without leading zeros");
}

void Normalize(std::string_view typed, vemto::RuleKind kind) {
    // Starting from a filled text shows whether a refusal changes it, and whether accepted values
    // are wrongly appended: "9 3 " would fail the order check.
    const std::string before = "9 ";
    std::string working = before;
    const auto refusal = vemto::NormalizeRuleText(typed, kind, working);
    if (!refusal) {
        CheckStoredForm(working, kind);
        return;
    }
    // Also true for empty input, so a refusal of that must carry the range message.
    const bool onlyDigitsAndSpaces =
        std::all_of(typed.begin(), typed.end(), [](char c) { return c == ' ' || (c >= '0' && c <= '9'); });
    if (!onlyDigitsAndSpaces) {
        Check(*refusal == vemto::kRuleCharacterMessage && working == before,
              "a character is refused and the working text kept");
    } else {
        Check(*refusal ==
                  (kind == vemto::RuleKind::Minute ? vemto::kMinuteRangeMessage : vemto::kSecondRangeMessage),
              "a value out of range is refused");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view typed(reinterpret_cast<const char*>(data), size);
    Normalize(typed, vemto::RuleKind::Minute);
    Normalize(typed, vemto::RuleKind::Second);
    return 0;
}
