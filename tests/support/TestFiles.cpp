/*
 * Reads whole files and cuts texts into lines for the tests to compare.
 */
#include "TestFiles.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace vemto::test {

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // "a\n\nb\n" gives "a", "" and "b": an empty line counts, a final line end adds none.
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace vemto::test
