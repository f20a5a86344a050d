#pragma once

#include <string>
#include <string_view>

namespace vemto {

// A text as one field of a tab-separated output line: tabs and line ends become spaces, so
// a title can never split a row or shift its columns.
std::string OutputField(std::string_view text);
// The same field appended to out.
void AppendOutputField(std::string& out, std::string_view text);

} // namespace vemto
