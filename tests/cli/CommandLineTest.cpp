/*
 * Checks what a caller of the command line sees: exit status, exact text on standard output and
 * standard error, and which database is read. The tests expect 0 for success, 1 when the database
 * is missing or the output cannot be written, and 2 for wrong usage. Wrong usage is a table of
 * cases run through one parameterized test. Each test builds its own CliFixture, so nothing stored
 * by one test reaches another.
 */
#include "CliFixture.h"
#include "app/VemtoCore.h"
#include "system/PathText.h"

#include <gtest/gtest.h>

namespace vemto {
namespace {

// One wrong command line; name becomes the end of the test's name, so it must be unique and made
// of letters and digits, and complaint is the message without its prefix and closing hint.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string complaint;
};

class WrongUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(WrongUsage, EndsWithStatusTwoAndSaysWhatIsWrong) {
    test::CliFixture cli;
    // Several cases name 1001, so they point at a stored offer: a command that acted before
    // checking its words could show up as a changed time.
    cli.db.addOffer("1001", "保温杯", "杯子", "seller01", "08:00:00");
    const test::CliResult result = cli.run(GetParam().args);
    EXPECT_EQ(result.status, 2);
    // Compared whole, so a second complaint or a missing hint fails too: {"bogus"} must give
    // "vemto-cli: unknown command bogus" and then the hint line.
    EXPECT_EQ(result.err, "vemto-cli: " + GetParam().complaint + "\nTry 'vemto-cli --help'.\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(cli.offerColumn("1001", "GSENDTIME"), "08:00:00"); // nothing was changed
}

// Some values sit just past a limit: 24:00:00 is one second after the last time of day,
// 99999999999 has only digits but exceeds a 32-bit integer and gets the same answer as 1.5, and
// "," is a value that holds no identifier. The closing lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, WrongUsage,
    testing::Values(
        UsageCase{"NoCommand", {}, "missing command"},
        UsageCase{"UnknownCommand", {"bogus"}, "unknown command bogus"},
        UsageCase{"NoSubcommand", {"account"}, "account needs a subcommand"},
        UsageCase{"UnknownSubcommand", {"window", "clear"}, "unknown command window clear"},
        UsageCase{"UnknownOption", {"offers", "--colour", "red"}, "unknown option --colour"},
        UsageCase{"OptionWithoutValue", {"offers", "--user"}, "--user needs a value"},
        UsageCase{"DatabaseWithoutValue", {"offers", "--db"}, "--db needs a value"},
        UsageCase{"MissingName", {"account", "add"}, "missing arguments"},
        UsageCase{"ExtraWord", {"account", "list", "seller01"}, "unexpected argument seller01"},
        UsageCase{"NoPlanMode", {"plan"}, "plan needs one of --even and --rules"},
        UsageCase{"TwoPlanModes", {"plan", "--even", "--rules"}, "plan needs one of --even and --rules"},
        UsageCase{"CategoriesWithOnly",
                  {"plan", "--even", "--by-category", "--only", "1001"},
                  "--by-category plans whole categories: it takes --user alone"},
        UsageCase{"EmptyOnly", {"plan", "--even", "--only", ","}, "--only needs offer identifiers"},
        UsageCase{"WindowTimeWithoutSeconds",
                  {"window", "add", "8:00", "12:00:00"},
                  "not a time of day: \"8:00\" (use HH:MM:SS)"},
        UsageCase{"HourOutOfRange",
                  {"interval", "24:00:00", "60", "1001"},
                  "not a time of day: \"24:00:00\" (use HH:MM:SS)"},
        UsageCase{"IntervalNotANumber", {"interval", "08:00:00", "1.5", "1001"}, "Please enter an integer."},
        UsageCase{
            "IntervalTooLarge", {"interval", "08:00:00", "99999999999", "1001"}, "Please enter an integer."},
        UsageCase{"IntervalWithoutOffers", {"interval", "08:00:00", "60"}, "missing arguments"},
        UsageCase{"RunWithWord", {"run", "now"}, "unexpected argument now"}),
    [](const auto& info) { return info.param.name; });

// Every command of the program, as its help names it.
const std::vector<std::string> kCommands = {
    "account add",   "account list", "account delete", "fetch", "offers",   "window list", "window add",
    "window delete", "rules show",   "rules set",      "plan",  "interval", "repost",      "run"};

TEST(Help, ProgramHelpDocumentsEveryCommand) {
    test::CliFixture cli;
    const test::CliResult result = cli.run({"--help"});
    EXPECT_EQ(result.status, 0);
    for (const std::string& command : kCommands) {
        // The line break and two spaces tie the match to the start of a help line, so a command
        // mentioned in running text does not count.
        EXPECT_NE(result.out.find("\n  vemto-cli " + command), std::string::npos) << command;
    }
    EXPECT_NE(result.out.find("--contains TEXT"), std::string::npos);
}

TEST(Help, EveryCommandAnswersHelpBothWays) {
    test::CliFixture cli;
    for (const std::string& command : kCommands) {
        std::vector<std::string> words;
        // Arguments arrive one word each, as from a shell, so "account add" must become two; the
        // two forms tried are then "account add --help" and "help account add".
        std::istringstream split(command);
        for (std::string word; split >> word;) {
            words.push_back(word);
        }
        std::vector<std::string> asOption = words;
        asOption.push_back("--help");
        std::vector<std::string> asCommand{"help"};
        asCommand.insert(asCommand.end(), words.begin(), words.end());
        for (const auto& args : {asOption, asCommand}) {
            const test::CliResult result = cli.run(args);
            EXPECT_EQ(result.status, 0) << command;
            // Searching backwards from position 0 can match only at the very start, so this asks
            // whether the output begins with the command's usage.
            EXPECT_EQ(result.out.rfind("usage:\n  vemto-cli " + command, 0), 0u) << result.out;
        }
    }
}

TEST(Database, AMissingDatabaseIsReportedAsTheWindowReportsIt) {
    test::CliFixture cli;
    // The first element spells out its type so that the loop can deduce it for the list; the bare
    // braces after it are converted to the same type.
    for (const auto& command : {std::vector<std::string>{"offers"}, {"window", "list"}, {"run", "--once"}}) {
        // The "missing" folder is never created, and here --db stands before the command.
        std::vector<std::string> args{"--db", (cli.db.dir() / "missing" / "Wsvemto.dll").string()};
        args.insert(args.end(), command.begin(), command.end());
        const test::CliResult result = cli.run(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, DatabaseMissingMessage() + "\n");
    }
}

TEST(Output, AListThatCannotBeWrittenIsNoSuccess) {
    test::CliFixture cli;
    // One stored offer gives the list a line that can fail to be written.
    cli.db.addOffer("3001", "茶盘", "茶具", "seller03");
    cli.outputBroken = true;
    const test::CliResult result = cli.run({"offers"});
    // A script that redirects the list must be able to tell from the status that it is incomplete.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "vemto-cli: the results could not be written to standard output\n");
}

TEST(Database, TheDatabaseOptionMayFollowTheCommand) {
    test::CliFixture cli;
    test::TestDatabase other;
    // The offer goes only into the second database, so its line in the output shows that the
    // option after the command replaced the fixture's default; "--db=" also covers the joined
    // form.
    other.addOffer("3001", "茶盘", "茶具", "seller03");
    const test::CliResult result = cli.run({"offers", "--db=" + other.file().string()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.lines(), (std::vector<std::string>{"3001\t茶盘\t\t未重发\t茶具\tseller03"}));
}

TEST(Database, AFolderWithAChineseNameIsNamedInUtf8) {
    // Arguments are UTF-8 on every system (on Windows they come from the wide command line).
    test::CliFixture cli;
    test::TestDatabase other;
    other.addOffer("3001", "茶盘", "茶具", "seller03");
    // Closed first, so that the copy is made from a file this test no longer holds open.
    other.close();
    // A u8 literal is converted to a path as UTF-8 on every system, whereas a plain one would
    // depend on the Windows code page; the space in the name checks that the argument stays whole.
    const std::filesystem::path folder = cli.db.dir() / std::filesystem::path(u8"店铺 数据");
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(other.file(), folder / "Wsvemto.dll");
    const test::CliResult result = cli.run({"offers", "--db", PathToUtf8(folder / "Wsvemto.dll")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines(), (std::vector<std::string>{"3001\t茶盘\t\t未重发\t茶具\tseller03"}));
}

} // namespace
} // namespace vemto
