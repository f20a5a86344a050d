/*
 * Turns a command line into one command call and an exit status. ReadInvocation splits the
 * arguments into database, help flag, command name and the rest; Dispatch answers help requests or
 * looks the name up in CommandTable, builds a CliContext and calls the command. Errors travel as
 * exceptions up to RunVemtoCli, which prints them and picks the status. Help and unknown commands
 * are dealt with before the default database is prepared.
 */
#include "cli/VemtoCli.h"

#include "cli/ArgumentList.h"
#include "cli/CliContext.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/HelpText.h"
#include "store/StoreError.h"
#include "system/PathText.h"

#include <algorithm>
#include <functional>
#include <map>

namespace vemto {

namespace {

using CommandFunction = std::function<int(CliContext&, const std::vector<std::string>&)>;

// Every command by its name, commands with subcommands as "name sub".
const std::map<std::string, CommandFunction, std::less<>>& CommandTable() {
    // The keys have to match what ReadInvocation builds: for a command with a subcommand, two
    // words joined by one space.
    static const std::map<std::string, CommandFunction, std::less<>> table = {
        {"account add", AccountAddCommand},
        {"account list", AccountListCommand},
        {"account password", AccountPasswordCommand},
        {"account delete", AccountDeleteCommand},
        {"fetch", FetchCommand},
        {"offers", OffersCommand},
        {"window list", WindowListCommand},
        {"window add", WindowAddCommand},
        {"window delete", WindowDeleteCommand},
        {"rules show", RulesShowCommand},
        {"rules set", RulesSetCommand},
        {"plan", PlanCommand},
        {"interval", IntervalCommand},
        {"repost", RepostCommand},
        {"run", RunCommand},
        {"history", HistoryCommand},
        {"status", StatusCommand},
        {"options", OptionsCommand},
        {"notify-test", NotifyTestCommand},
    };
    return table;
}

// Has to keep pace with CommandTable: after a first word not named here the second word stays an
// argument, so typing the two words of a new "name sub" entry would not reach it.
bool HasSubcommands(std::string_view name) {
    return name == "account" || name == "window" || name == "rules";
}

// The command line split into its parts: the global options are taken out wherever they stand
// before "--", the command's name and subcommand come first among the words, and the rest goes
// to the command.
struct Invocation {
    // Stays unset unless --db was given; Dispatch then uses the default file.
    std::optional<std::filesystem::path> database;
    bool help = false;
    std::string command; // "offers", "account add", "account" (no subcommand given)
    std::vector<std::string> arguments;
};

// For "--db x account add bob" rest becomes account, add, bob; the command is then "account add"
// and the arguments hold bob. Throws UsageError when --db is the last argument.
Invocation ReadInvocation(const std::vector<std::string>& args) {
    Invocation invocation;
    std::vector<std::string> rest;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded) {
            rest.push_back(arg);
        } else if (arg == "--on-failure") {
            // The program's own arguments, up to "--", are its own even where they look like ours.
            for (; i < args.size() && args[i] != "--"; ++i) {
                rest.push_back(args[i]);
            }
            // The closing "--" is kept because RunCommand looks for it to find the end of the
            // program's arguments. optionsEnded stays false, so in "run --on-failure prog --db a
            // -- --db b" the first --db belongs to prog and the second is taken here.
            if (i < args.size()) {
                rest.push_back(args[i]);
            }
        } else if (arg == "--db") {
            if (i + 1 == args.size()) {
                throw UsageError("--db needs a value");
            }
            // Takes the next argument whatever it looks like and steps over it; a repeated --db
            // replaces the earlier value.
            invocation.database = PathFromUtf8(args[++i]);
        } else if (arg.starts_with("--db=")) {
            invocation.database = PathFromUtf8(arg.substr(5));
        } else if (arg == "--help" || arg == "-h") {
            invocation.help = true;
        } else {
            // The "--" itself is passed on too, so the command still gets it.
            optionsEnded = arg == "--";
            rest.push_back(arg);
        }
    }
    const auto isWord = [](const std::string& arg) {
        return !arg.starts_with("-");
    };
    auto word = std::find_if(rest.begin(), rest.end(), isWord);
    // The command counts only as the very first remaining argument: "--once run" leaves the name
    // empty, and Dispatch reports --once as an unknown option.
    if (word != rest.end() && word == rest.begin()) {
        invocation.command = *word;
        rest.erase(word);
        if (HasSubcommands(invocation.command) && !rest.empty() && isWord(rest.front())) {
            invocation.command += " " + rest.front();
            rest.erase(rest.begin());
        }
    }
    invocation.arguments = std::move(rest);
    return invocation;
}

void PrintHelp(Console& console, std::string help) {
    if (!help.empty() && help.back() == '\n') {
        help.pop_back();
    }
    console.result(help);
}

int Dispatch(const Invocation& invocation, CliEnvironment& environment) {
    Console& console = environment.console;
    if (invocation.help) {
        const auto help = invocation.command.empty() ? ProgramHelp() : CommandHelp(invocation.command);
        if (!help) {
            throw UsageError("unknown command " + invocation.command);
        }
        PrintHelp(console, *help);
        return kExitDone;
    }
    if (invocation.command.empty()) {
        throw UsageError(invocation.arguments.empty() ? "missing command"
                                                      : "unknown option " + invocation.arguments.front());
    }
    if (invocation.command == "help") {
        if (invocation.arguments.empty()) {
            PrintHelp(console, ProgramHelp());
            return kExitDone;
        }
        // Joins the words into the form of a command name, so "help account add" asks for the help
        // of "account add".
        std::string name = invocation.arguments[0];
        for (std::size_t i = 1; i < invocation.arguments.size(); ++i) {
            name += " " + invocation.arguments[i];
        }
        const auto help = CommandHelp(name);
        if (!help) {
            throw UsageError("unknown command " + name);
        }
        PrintHelp(console, *help);
        return kExitDone;
    }
    const auto found = CommandTable().find(invocation.command);
    if (found == CommandTable().end()) {
        // A bare "account" is told that it needs a subcommand, while "account foo" is reported as
        // unknown, since the whole name is compared.
        throw UsageError(HasSubcommands(invocation.command) ? invocation.command + " needs a subcommand"
                                                            : "unknown command " + invocation.command);
    }
    // A path given with --db is used as it is; PrepareDatabase is called for the default one
    // alone.
    if (!invocation.database) {
        PrepareDatabase(environment.defaultDatabase);
    }
    CliContext context(environment, invocation.database.value_or(environment.defaultDatabase.file));
    return found->second(context, invocation.arguments);
}

} // namespace

// The handlers go from specific to general because the first that matches wins. Only a usage error
// gets the reminder and kExitUsage; the others end as failed.
int RunVemtoCli(const std::vector<std::string>& args, CliEnvironment& environment) {
    Console& console = environment.console;
    try {
        const int status = Dispatch(ReadInvocation(args), environment);
        // Only a success is turned into a failure here; other statuses stay as they are. The test
        // comes after Dispatch, when a ResultTable local to the command has already flushed its
        // last rows in its destructor.
        if (status == kExitDone && console.outputFailed()) {
            // A script must not take a list it never got for a success.
            console.message("vemto-cli: the results could not be written to standard output");
            return kExitFailed;
        }
        return status;
    } catch (const UsageError& error) {
        console.message(std::string("vemto-cli: ") + error.what());
        console.message(UsageReminder());
        return kExitUsage;
    } catch (const StoreError& error) {
        console.message(DatabaseErrorMessage(error));
        return kExitFailed;
    } catch (const std::exception& error) { // e.g. the password key file cannot be made
        console.message(std::string("vemto-cli: ") + error.what());
        return kExitFailed;
    }
}

} // namespace vemto
