/*
 * Builds the help texts of vemto-cli from one table of commands and returns them as strings;
 * printing is left to the caller. ProgramHelp joins the general notes, the entries of the table
 * and the filter section, while CommandHelp picks the entries whose name matches what was asked
 * for and adds the filter section only where it applies. Both format an entry through Entry, so a
 * command looks the same in either help. The table describes the commands but does not parse or
 * run them, so a change to a command's arguments has to be made here as well.
 */
#include "cli/HelpText.h"

#include <vector>

namespace vemto {

namespace {

// One command's help in three pieces, held as views. They point at string literals, which live as
// long as the program; text built at run time would need an owner that lives as long as the table.
struct CommandEntry {
    // The words are separated by single spaces, because CommandHelp finds a group such as
    // "account" by the space that follows it.
    std::string_view name;  // "account add"
    // Written without the program name, which Entry puts in front, and without a final line end. A
    // usage that runs over several lines, as that of options does, has to bring the indent of its
    // further lines along.
    std::string_view usage; // the line that shows how to call it
    // Has to end with a line end, since the next entry or section follows it directly.
    std::string_view text;  // what it does, indented
};

// Every command, in the order the help lists them.
const std::vector<CommandEntry>& Commands() {
    // Built on the first call and kept, so both help functions read the same table. Several facts
    // in the texts repeat values set elsewhere and must change with them: the 4 programs at once
    // and the 2 minutes under run are the defaults of FailureProgram::Limits, the status 130 is
    // kExitInterrupted, and the columns told under history and status follow the tables in
    // HistoryCommands.cpp. A new command that takes FILTERS must also be named in TakesFilters.
    static const std::vector<CommandEntry> commands = {
        {"account add", "account add NAME",
         "    Adds a seller account. The password is read from standard input (its first line;\n"
         "    typed without echo on a terminal), never from the command line. The account is\n"
         "    signed in first and refused with the add dialog's message when the marketplace\n"
         "    rejects the password; the password is stored protected. Without network the\n"
         "    password is stored unchecked, and it says so. Uses the network.\n"},
        {"account list", "account list", "    Prints the user name of every stored account, one per line.\n"},
        {"account password", "account password NAME",
         "    Gives a stored account a new password, read as `account add` reads it, checked by a\n"
         "    sign-in as an addition is (stored unchecked, with a warning, without network). The\n"
         "    account's offers and plans stay. A running window or `run` uses it from its next\n"
         "    day's run. Uses the network.\n"},
        {"account delete", "account delete NAME [--yes]",
         "    Deletes the account and all its offers, naming how many. On a terminal it asks\n"
         "    first; elsewhere --yes must confirm it.\n"},
        {"fetch", "fetch NAME [--allow-empty]",
         "    Downloads every valid offer of the account from the marketplace and replaces its\n"
         "    stored offers (offers still listed keep their planned times). An offer listed twice\n"
         "    is stored once. A download that fails, or reads fewer distinct offers than the\n"
         "    published count, leaves the stored offers as they were; a list that ends by itself\n"
         "    before the count is stored, and the difference told. A list without any offer\n"
         "    takes the account's stored offers away only with --allow-empty. Progress goes to\n"
         "    standard error: a bar on a terminal, plain lines otherwise. Prints NAME and the\n"
         "    number of offers. Uses the network.\n"},
        {"offers", "offers [--csv] [FILTERS]",
         "    Prints the offer list, one offer per line, in the order they were stored: GID,\n"
         "    title, planned time (empty until planned), 已重发 or 未重发, category, user name.\n"
         "    --csv prints CSV instead (UTF-8 with a byte-order mark and a header row, as\n"
         "    spreadsheets open Chinese text): vemto-cli offers --csv > offers.csv\n"},
        {"window list", "window list", "    Prints the daily time windows, one per line: start and end.\n"},
        {"window add", "window add START END",
         "    Adds a time window (times as HH:MM:SS); a window touching another is joined to it.\n"
         "    Refused as the time dialog refuses it (end not after start, overlap). Prints the\n"
         "    windows.\n"},
        {"window delete", "window delete START END",
         "    Deletes the time window from START to END. Prints the windows.\n"},
        {"rules show", "rules show",
         "    Prints the publish rules: \"minutes\" and \"seconds\", each with its values. A minute\n"
         "    value 0-9 stands for every minute ending in that digit.\n"},
        {"rules set", "rules set MINUTES SECONDS",
         "    Sets the publish rules, each a list of values 0-59 separated by spaces (quote it:\n"
         "    rules set \"0 15\" \"0 30\"; an empty list is the value 0). Refused with the rules\n"
         "    dialog's messages. Prints the rules as stored.\n"},
        {"plan", "plan (--even | --rules) [--by-category] [--only GID,...] [FILTERS]",
         "    Plans the offer list (what `offers` prints with the same FILTERS): --even spreads the\n"
         "    offers evenly over the time windows, --rules places them by the publish rules inside\n"
         "    the windows. --only plans just the listed offers, taken in list order.\n"
         "    --by-category plans every category of every account (of --user alone when given)\n"
         "    on its own over the whole windows; it takes no other filter and no --only. Prints\n"
         "    the planned offers as `offers` does.\n"},
        {"interval", "interval START SECONDS GID... [FILTERS]",
         "    Gives the listed offers planned times from START (HH:MM:SS) every SECONDS seconds,\n"
         "    in list order whatever the order of the GIDs, wrapping past midnight. Prints them.\n"},
        {"repost", "repost GID... [FILTERS]",
         "    Reposts the listed offers now, in list order, each with its own account's sign-in;\n"
         "    an offer already reposted today is skipped. Prints GID, user name and \"reposted\",\n"
         "    \"skipped\" or \"failed\" for each. Uses the network. Refused while the window or\n"
         "    \"run\" does the daily work on the database: that program sends each offer once a day.\n"},
        {"history", "history [--date YYYY-MM-DD] [--user NAME] [--csv]",
         "    Prints the repost attempts of a day (today unless --date names another; of one\n"
         "    account with --user), oldest first, one per line: time (YYYY-MM-DD HH:MM:SS),\n"
         "    user, GID, planned time, result (reposted, failed or skipped: reposted already\n"
         "    that day), seconds late, detail (why it failed, e.g. HTTP 500; \"caught up\" for a\n"
         "    time that had passed; \"immediate\" for a repost by hand; \"sign-in refused\";\n"
         "    \"reposted elsewhere\" by another program). Kept for 90 days.\n"},
        {"status", "status [--csv]",
         "    Prints where each account stands today in offers, one per line: user, planned\n"
         "    offers, those Vemto reposted today, failed today (and not reposted since), waiting\n"
         "    (still to go today, later tries included), marketplace (listed as reposted today by\n"
         "    the marketplace itself, not sent again), next planned time and its GID (empty when\n"
         "    nothing more is due at a later time today), skipped (their time had passed when the\n"
         "    person chose 今天跳过: they go tomorrow). reposted + waiting + marketplace + skipped =\n"
         "    planned.\n"},
        {"options",
         "options [--autorun on|off] [--power-off on|off] [--clock on|off] [--refresh HH:MM|off]\n"
         "                [--dingtalk set|off] [--wecom set|off] [--catch-up-pace SECONDS]",
         "    Shows the options, one per line, after setting those given: --autorun starts the\n"
         "    window when the user logs on (the log-on entry is written or removed at once; the\n"
         "    window program must be beside vemto-cli), --power-off powers the computer off when a\n"
         "    day's run has ended, --clock sets the clock from the marketplace's time at start-up.\n"
         "    --refresh HH:MM (每日自动更新商品信息) downloads every account's offers again each day\n"
         "    at that time (07:30 unless set; on for a new database, off for one of an earlier\n"
         "    version): planned times are kept, offers no longer listed leave the plan, new offers\n"
         "    are planned the way the account was planned last, in free seconds, and those whose\n"
         "    time has passed are caught up. One notice tells the counts (\"新增 N 条，下架\n"
         "    M 条\") and the history records `refreshed`. A download that fails is tried again\n"
         "    later and removes nothing. --refresh off stops it (the time is kept).\n"
         "    --dingtalk set reads a DingTalk group robot's webhook address and then its signing\n"
         "    secret (\"SEC...\", an empty line when the robot is not signed) from standard input;\n"
         "    --wecom set reads a WeCom (企业微信) group robot's webhook address. Background notices\n"
         "    and each day's summary then go to the group too (at most one message a minute). The\n"
         "    addresses and the secret are stored protected and printed masked.\n"
         "    --catch-up-pace SECONDS (0 to 600, 3 unless set): offers whose planned time has passed\n"
         "    when a run comes to them (a late start, the refresh's new offers, tries after an\n"
         "    outage) go out one after another, this many seconds apart for each account, never as\n"
         "    a burst; faster when the day would end first; 0 sends them back to back. The window and\n"
         "    `vemto-cli run` take the options at their next start (a running one follows a new\n"
         "    refresh time within 10 minutes); a window that is open saves its own choice of the\n"
         "    first three as it closes.\n"},
        {"notify-test", "notify-test",
         "    Sends a test message to every group-chat robot set with `options`, each one tried\n"
         "    whatever became of the other, and tells each one's outcome. Uses the network.\n"},
        {"run", "run [--once] [--catch-up-pace SECONDS] [--on-failure PROGRAM [ARG...] --]",
         "    Runs unattended as the window does: the daily reset, the start-up run, a new run\n"
         "    every day at 23:59:59 and, when on, the daily refresh (see options --refresh), until\n"
         "    SIGINT or SIGTERM stops the run and ends the program.\n"
         "    Each run signs its accounts in, waiting for the network as long as it takes; a\n"
         "    refused account rests for the day and is never deleted; a failed offer is tried again\n"
         "    later the same day. Prints one line per event, starting with the local time:\n"
         "      TIME  signed-in USER | sign-in-failed USER\n"
         "      TIME  reposted GID USER SECONDS_LATE | repost-failed GID USER\n"
         "      TIME  run-started | run-ended | daily-reset | waiting-for-network USER\n"
         "      TIME  notice TEXT   (what goes wrong in the background, never waiting)\n"
         "      TIME  power-off-in SECONDS | power-off | power-off-cancelled\n"
         "    With the power-off option on, a run that ends counts a minute down before the\n"
         "    computer is powered off; SIGINT or SIGTERM meanwhile cancels it.\n"
         "    Offers whose time has passed are caught up at the stored pace (see options\n"
         "    --catch-up-pace), or at --catch-up-pace SECONDS for this program alone.\n"
         "    --once ends after the first run. --on-failure runs PROGRAM with its ARGs (no shell)\n"
         "    for every failed offer, with VEMTO_USER, VEMTO_GID, VEMTO_TITLE and VEMTO_REASON in\n"
         "    its environment; it never holds a repost up (at most 4 at once, each stopped after\n"
         "    2 minutes). Holds the database's lock: while the window or\n"
         "    another `vemto-cli run` uses the database it says so and ends. Plans changed while\n"
         "    it runs are taken by the next day's run, as are accounts added, deleted or given a\n"
         "    new password meanwhile. A stop ends it with status 0 (with --once: 130).\n"
         "    Uses the network.\n"},
    };
    return commands;
}

// Kept out of the entries because four commands share it; either help prints it at most once,
// after the last entry, to explain the word FILTERS in the usage lines.
constexpr std::string_view kFilterHelp =
    "FILTERS narrow the offer list as the window's list page does:\n"
    "  --user NAME       offers of this account\n"
    "  --category TEXT   offers of this category\n"
    "  --contains TEXT   titles that contain TEXT (literally: % and _ are no wildcards)\n"
    "  --excludes TEXT   titles that do not contain TEXT\n";

// Indents the usage line by two spaces and leaves text as it is, with the four spaces it brings
// along. The entry window list becomes "  vemto-cli window list" followed by its line about the
// daily time windows.
std::string Entry(const CommandEntry& command) {
    return "  vemto-cli " + std::string(command.usage) + "\n" + std::string(command.text);
}

// Compares the full name, so CommandHelp asks it about each entry that matched and not about the
// word the user typed. The four names are those whose usage ends in [FILTERS] and have to be kept
// in step with it by hand. history is left out: it has a --user option of its own but takes none
// of the other filters.
bool TakesFilters(std::string_view name) {
    return name == "offers" || name == "plan" || name == "interval" || name == "repost";
}

} // namespace

std::string ProgramHelp() {
    // The exit statuses told here are the constants of ExitStatus.h and have to change with them.
    // The literal ends with the heading and its line end, so that the first entry can follow at
    // once.
    std::string help =
        "usage: vemto-cli [--db PATH] COMMAND [ARGUMENTS]\n"
        "\n"
        "Vemto reposts the offers of Alibaba China seller accounts once a day at planned times.\n"
        "vemto-cli works on the same database and by the same rules as the window, without a\n"
        "desktop. The database is Wsvemto.dll beside the program unless --db names another;\n"
        "an installed vemto-cli without one beside it keeps it in $XDG_DATA_HOME/vemto\n"
        "(~/.local/share/vemto), made on first use.\n"
        "Results go to standard output as tab-separated rows, one per line; messages go to\n"
        "standard error. Exit status: 0 done, 1 refused or failed (the reason is on standard\n"
        "error), 2 wrong usage, 130 interrupted. Commands that do not say they use the network\n"
        "work on the database alone. `vemto-cli COMMAND --help` shows one command.\n"
        "\n"
        "Commands:\n";
    // No blank line is put between entries: the two-space indent of a usage line against the four
    // of its text shows where the next one starts.
    for (const CommandEntry& command : Commands()) {
        help += Entry(command);
    }
    help += "\n";
    help += kFilterHelp;
    return help;
}

// Matches either a full name or the leading words of one. For "rules" the entries rules show and
// rules set are returned together, for "rules set" just the second, and "rule" finds nothing, as
// the character after it is an s and not a space. An empty command finds nothing either, since no
// name starts with a space.
std::optional<std::string> CommandHelp(std::string_view command) {
    // Also serves as the sign of a match: Entry always gives some text, so this stays empty only
    // for an unknown command.
    std::string help;
    // Gathered over all matches, so the filter section is added once after the loop and not once
    // per entry.
    bool filters = false;
    for (const CommandEntry& entry : Commands()) {
        const std::string_view name = entry.name;
        // "account" shows every account command, "account add" just that one.
        if (name == command ||
            (name.starts_with(command) && name.size() > command.size() && name[command.size()] == ' ')) {
            // The loop goes on after a match, because a group has several: "account" collects four
            // entries in table order, "window" three.
            help += Entry(entry);
            filters = filters || TakesFilters(name);
        }
    }
    // Has to come before the usage heading is put in front, which would make help non-empty for an
    // unknown command as well. The empty optional lets the caller tell that case from a help text.
    if (help.empty()) {
        return std::nullopt;
    }
    help = "usage:\n" + help;
    // For "plan" the result is the heading, the entry, a blank line and the filter section; for
    // "fetch" it ends with the entry.
    if (filters) {
        help += "\n" + std::string(kFilterHelp);
    }
    return help;
}

// Has no line end of its own, unlike the other two results, so it suits a function that writes
// whole lines, such as Console::message.
std::string UsageReminder() {
    return "Try 'vemto-cli --help'.";
}

} // namespace vemto
