/*
 * Each tab, line feed or carriage return becomes one space, so the length is kept; what out held
 * before the append is left alone.
 */
#include "cli/OutputField.h"

namespace vemto {

std::string OutputField(std::string_view text) {
    std::string field;
    AppendOutputField(field, text);
    return field;
}

void AppendOutputField(std::string& out, std::string_view text) {
    const std::size_t start = out.size();
    out += text;
    for (std::size_t i = start; i < out.size(); ++i) {
        if (out[i] == '\t' || out[i] == '\n' || out[i] == '\r') {
            out[i] = ' ';
        }
    }
}

} // namespace vemto
