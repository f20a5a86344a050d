#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vemto {

// Wrong use of the command line: the text says what is wrong; the program ends with status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The arguments of one command: flags, options that take a value ("--user NAME" or
// "--user=NAME") and the remaining words in order. "--" ends the options.
class ArgumentList {
public:
    struct Syntax {
        std::vector<std::string> flags;
        std::vector<std::string> options;
    };

    // Throws UsageError for an unknown option or an option without its value.
    static ArgumentList parse(const std::vector<std::string>& args, const Syntax& syntax);

    bool has(std::string_view flag) const;
    // The value of an option given once or more (the last one counts).
    std::optional<std::string> value(std::string_view option) const;
    const std::vector<std::string>& words() const { return words_; }

    // Throws UsageError unless the number of words lies within [least, most].
    void expectWords(std::size_t least, std::size_t most) const;

private:
    std::vector<std::string> flags_;
    std::map<std::string, std::string, std::less<>> values_;
    std::vector<std::string> words_;
};

} // namespace vemto
