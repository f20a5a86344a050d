#include "system/WindowsCommandLine.h"

#include "system/PathText.h"

namespace vemto {

namespace {

// The rules of CommandLineToArgvW and the C runtime: backslashes are literal unless they
// come before a quote, where each one is doubled and the quote escaped.
std::wstring Quote(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return arg;
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

} // namespace

std::wstring WindowsCommandLine(const std::filesystem::path& program, const std::vector<std::string>& args) {
    std::wstring line = Quote(program.wstring());
    for (const std::string& arg : args) {
        line += L" " + Quote(PathFromUtf8(arg).wstring());
    }
    return line;
}

} // namespace vemto
