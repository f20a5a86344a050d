#include "schedule/TimeOfDay.h"

#include <cstdio>

namespace vemto {

namespace {

// Reads one "%d" at pos: optional blanks, an optional sign and digits. False when no digit follows.
bool ReadNumber(std::string_view text, std::size_t& pos, long long& value) {
    while (pos < text.size() &&
           (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t first = pos;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        if (value < 1'000'000'000) { // clamp absurd inputs instead of overflowing
            value = value * 10 + (text[pos] - '0');
        }
        ++pos;
    }
    if (negative) {
        value = -value;
    }
    return pos > first;
}

} // namespace

TimeOfDay ParseTimeOfDay(std::string_view text) {
    long long parts[3] = {0, 0, 0};
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != ':') {
                break;
            }
            ++pos;
        }
        if (!ReadNumber(text, pos, parts[i])) {
            parts[i] = 0;
            break;
        }
    }
    const long long total = parts[0] * 3600 + parts[1] * 60 + parts[2];
    return static_cast<TimeOfDay>(total);
}

std::string FormatTimeOfDay(long long seconds) {
    long long value = seconds % kSecondsPerDay;
    if (value < 0) {
        value += kSecondsPerDay;
    }
    // By hand rather than snprintf: a plan formats a million of them.
    const int fields[] = {static_cast<int>(value / 3600), static_cast<int>(value / 60 % 60),
                          static_cast<int>(value % 60)};
    std::string text = "00:00:00";
    for (int i = 0; i < 3; ++i) {
        text[static_cast<std::size_t>(i) * 3] = static_cast<char>('0' + fields[i] / 10);
        text[static_cast<std::size_t>(i) * 3 + 1] = static_cast<char>('0' + fields[i] % 10);
    }
    return text;
}

} // namespace vemto
