/*
 * Turns a planned-time text into seconds by fixed character positions; separators are not checked.
 */
#include "run/PlannedSecond.h"

namespace vemto {

namespace {
int TwoDigitField(std::string_view text, std::size_t first) {
    int value = 0;
    // Stops at the first non-digit or the text's end, so "7:" gives 7.
    for (std::size_t i = first; i < first + 2 && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    return value;
}
} // namespace

int PlannedSecondOfDay(std::string_view sendTime) {
    return TwoDigitField(sendTime, 0) * 3600 + TwoDigitField(sendTime, 3) * 60 + TwoDigitField(sendTime, 6);
}

} // namespace vemto
