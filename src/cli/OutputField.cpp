#include "cli/OutputField.h"

namespace vemto {

std::string OutputField(std::string_view text) {
    std::string field(text);
    for (char& c : field) {
        if (c == '\t' || c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return field;
}

} // namespace vemto
