/*
 * Sorts a command's arguments into flags, option values and words in one pass from left to right.
 * The syntax passed to parse decides which names are known, and a name outside it ends the pass
 * with UsageError. The other methods only query the finished lists.
 */
#include "cli/ArgumentList.h"

#include <algorithm>

namespace vemto {

namespace {

bool Contains(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A lone "-" counts as a word, but "-5" is taken for an option.
bool LooksLikeOption(std::string_view arg) {
    return arg.size() > 1 && arg.front() == '-';
}

} // namespace

ArgumentList ArgumentList::parse(const std::vector<std::string>& args, const Syntax& syntax) {
    ArgumentList list;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || !LooksLikeOption(arg)) {
            list.words_.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        // Without "=", equals is npos and the whole argument is the name. Only the first "="
        // splits: "--user=a=b" gives "--user" and "a=b".
        const std::string name = arg.substr(0, equals);
        if (Contains(syntax.options, name)) {
            if (equals != std::string::npos) {
                list.values_[name] = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                // The next argument is taken whatever it looks like, so "--user --yes" stores
                // "--yes" as the value and sets no flag.
                list.values_[name] = args[++i];
            } else {
                throw UsageError(name + " needs a value");
            }
        } else if (Contains(syntax.flags, name) && equals == std::string::npos) {
            list.flags_.push_back(name);
        } else {
            throw UsageError("unknown option " + arg);
        }
    }
    return list;
}

bool ArgumentList::has(std::string_view flag) const {
    return std::find(flags_.begin(), flags_.end(), flag) != flags_.end();
}

std::optional<std::string> ArgumentList::value(std::string_view option) const {
    if (const auto found = values_.find(option); found != values_.end()) {
        return found->second;
    }
    return std::nullopt;
}

void ArgumentList::expectWords(std::size_t least, std::size_t most) const {
    if (words_.size() < least) {
        throw UsageError("missing arguments");
    }
    if (words_.size() > most) {
        // With most = 1 and three words, this names words_[1], the first one too many.
        throw UsageError("unexpected argument " + words_[most]);
    }
}

} // namespace vemto
