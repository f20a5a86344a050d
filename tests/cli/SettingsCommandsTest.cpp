/*
 * Runs the window, rules, options and notify-test commands through a fresh CliFixture in each test
 * and checks exit status, printed text and what the store holds afterwards. The store is read back
 * with SQL or the Load functions, so a command that merely echoed its arguments would fail.
 * Refusals are mostly table-driven: a parameterized test runs one bad input, then proves that the
 * settings did not move. Status 2 is expected for an option whose name or value is not accepted,
 * status 1 for a request that is refused or fails after that.
 */
#include "CliFixture.h"
#include "app/ChatRobotNotices.h"
#include "app/VemtoCore.h"
#include "schedule/NormalizeRuleText.h"
#include "store/CatchUpSetting.h"
#include "store/ChatRobotSettings.h"
#include "store/DailyRefreshSetting.h"
#include "store/SystemOptions.h"
#include "support/FakeMarketplace.h"
#include "support/TestFiles.h"
#include "system/PathText.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <tuple>

namespace vemto {
namespace {

// Ends each row with a newline so that the number of rows shows in the result: no row gives "",
// while a row with an empty text would give "\n".
std::string StoredWindows(test::CliFixture& cli) {
    std::string text;
    for (const auto row : cli.db.store().query("SELECT timespan FROM tbl_config")) {
        text += row.text("timespan") + "\n";
    }
    return text;
}

TEST(WindowCommands, AddJoinDeleteAndListAsTheTimeDialogsDo) {
    test::CliFixture cli;
    EXPECT_EQ(cli.run({"window", "add", "14:00:00", "18:00:00"}).status, 0);
    // Entered second but listed first, with its hour padded to two digits: the list follows the
    // start times, not the order of entry.
    EXPECT_EQ(cli.run({"window", "add", "8:00:00", "12:00:00"}).lines(),
              (std::vector<std::string>{"08:00:00\t12:00:00", "14:00:00\t18:00:00"}));
    // A window that touches another is joined to it.
    EXPECT_EQ(cli.run({"window", "add", "12:00:00", "13:00:00"}).lines(),
              (std::vector<std::string>{"08:00:00\t13:00:00", "14:00:00\t18:00:00"}));
    // Both windows share one row, each written as start---end and closed by a bar, the last one
    // included.
    EXPECT_EQ(StoredWindows(cli), "08:00:00---13:00:00|14:00:00---18:00:00|\n");

    // The unpadded 8:00:00 finds the stored 08:00:00, so the times are normalised before they are
    // compared.
    EXPECT_EQ(cli.run({"window", "delete", "8:00:00", "13:00:00"}).lines(),
              (std::vector<std::string>{"14:00:00\t18:00:00"}));
    // The same window a second time is no longer there; the command must fail and leave the
    // remaining window alone.
    const test::CliResult unknown = cli.run({"window", "delete", "08:00:00", "13:00:00"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "No time window 08:00:00---13:00:00.\n");
    EXPECT_EQ(cli.run({"window", "list"}).out, "14:00:00\t18:00:00\n");

    EXPECT_EQ(cli.run({"window", "delete", "14:00:00", "18:00:00"}).out, "");
    EXPECT_EQ(StoredWindows(cli), ""); // no window, no row
}

// The name becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores. The message leaves out the newline that the command prints after it.
struct RefusedWindow {
    const char* name;
    std::string start;
    std::string end;
    std::string message;
};

class RefusedWindows : public testing::TestWithParam<RefusedWindow> {};

TEST_P(RefusedWindows, ShowTheDialogsMessageAndChangeNothing) {
    test::CliFixture cli;
    // The overlap cases need this window to collide with, so the test stops here if it could not
    // be added.
    ASSERT_EQ(cli.run({"window", "add", "08:00:00", "12:00:00"}).status, 0);
    const test::CliResult result = cli.run({"window", "add", GetParam().start, GetParam().end});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, GetParam().message + "\n");
    EXPECT_EQ(StoredWindows(cli), "08:00:00---12:00:00|\n");
}

// Inside and Around collide with 08:00:00---12:00:00 from within and from without. The other two
// lie clear of it, after 12:00:00, so the order of their times is the one thing wrong with them;
// Empty shows that an end equal to the start is refused too.
INSTANTIATE_TEST_SUITE_P(
    Window, RefusedWindows,
    testing::Values(RefusedWindow{"Inside", "09:00:00", "10:00:00", "设置的时间段重叠，请重新设置"},
                    RefusedWindow{"Around", "07:00:00", "13:00:00", "设置的时间段重叠，请重新设置"},
                    RefusedWindow{"EndBeforeStart", "15:00:00", "14:00:00", "设置的时间顺序不对，请重新设置"},
                    RefusedWindow{"Empty", "15:00:00", "15:00:00", "设置的时间顺序不对，请重新设置"}),
    [](const auto& info) { return info.param.name; });

TEST(WindowCommands, TwoStoredTextsAreReportedAndTheLastOneIsUsed) {
    test::CliFixture cli;
    // The rows go in by SQL to set up a table with two texts. The listing then comes from the
    // second row alone, and the warning goes to standard error, so a script reading standard
    // output still gets clean lines.
    cli.db.store().execute("INSERT INTO tbl_config (timespan) VALUES ('06:00:00---07:00:00|')");
    cli.db.store().execute("INSERT INTO tbl_config (timespan) VALUES ('08:00:00---09:00:00|')");
    const test::CliResult result = cli.run({"window", "list"});
    EXPECT_EQ(result.out, "08:00:00\t09:00:00\n");
    EXPECT_EQ(result.err, TimeWindowRowsMessage() + "\n");
}

TEST(RulesCommands, SetStoresTheNormalisedRulesAndShowPrintsThem) {
    test::CliFixture cli;
    // With nothing stored, both labels are still printed, each with its tab and an empty value.
    EXPECT_EQ(cli.run({"rules", "show"}).out, "minutes\t\nseconds\t\n");
    // Unsorted numbers and stray spaces on purpose: " 30  1 15" must come out as "1 15 30", and
    // "30 0 15" as "0 15 30".
    const test::CliResult set = cli.run({"rules", "set", " 30  1 15", "30 0 15"});
    EXPECT_EQ(set.status, 0);
    EXPECT_EQ(set.out, "minutes\t1 15 30\nseconds\t0 15 30\n");
    const auto stored = cli.db.store().query("SELECT adv_minute, adv_second FROM tbl_advset");
    ASSERT_EQ(stored.size(), 1u);
    // The stored form has a space after each number, the last one too; the printed form drops that
    // final space.
    EXPECT_EQ(stored[0].text("adv_minute"), "1 15 30 ");
    EXPECT_EQ(stored[0].text("adv_second"), "0 15 30 ");
    EXPECT_EQ(cli.run({"rules", "show"}).out, set.out);
}

struct RefusedRule {
    const char* name;
    std::string minutes;
    std::string seconds;
    std::string message;
};

class RefusedRules : public testing::TestWithParam<RefusedRule> {};

TEST_P(RefusedRules, ShowTheDialogsMessageAndKeepTheStoredRules) {
    test::CliFixture cli;
    // Rules that differ from an empty table, so the last check can tell rules that were kept from
    // rules that were cleared.
    ASSERT_EQ(cli.run({"rules", "set", "5", "0"}).status, 0);
    const test::CliResult result = cli.run({"rules", "set", GetParam().minutes, GetParam().seconds});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, GetParam().message + "\n");
    EXPECT_EQ(cli.run({"rules", "show"}).out, "minutes\t5\nseconds\t0\n");
}

// 60 is one past the top of the range. In "59 99" the first number is valid, so one bad number is
// enough to refuse the whole list. CoveredMinute has only numbers in range and is refused all the
// same, with a message built for minute 30 and not for 0.
INSTANTIATE_TEST_SUITE_P(
    Rules, RefusedRules,
    testing::Values(RefusedRule{"Letter", "1a", "0", std::string(kRuleCharacterMessage)},
                    RefusedRule{"Comma", "1,2", "0", std::string(kRuleCharacterMessage)},
                    RefusedRule{"MinuteRange", "60", "0", "输入的分钟不正确，范围应该在0–59之间"},
                    RefusedRule{"SecondRange", "0", "59 99", "输入的秒钟不正确，范围应该在0–59之间"},
                    RefusedRule{"CoveredMinute", "0 30", "0", CoveredMinutesMessage("30")}),
    [](const auto& info) { return info.param.name; });

// Gives the whole output of options when nothing but the three switches has been touched. The last
// five lines are fixed at their defaults, so comparing with it also proves that setting a switch
// leaves the other settings alone. An option added to the output needs its line here, and the line
// count and indexes in the chat robot test change with it.
std::string OptionLines(bool autorun, bool powerOff, bool clock) {
    const auto word = [](bool on) {
        return on ? "on" : "off";
    };
    return std::string("autorun\t") + word(autorun) + "\npower-off\t" + word(powerOff) + "\nclock\t" +
           word(clock) +
           "\nrefresh\toff\ncatch-up-pace\t3\ndingtalk\toff\ndingtalk-secret\toff\nwecom\toff\n";
}

TEST(OptionsCommand, SetsEachOptionAsTheWindowSavesIt) {
    test::CliFixture cli;
    // A file of any content is enough to stand for the window program; without one, --autorun on
    // is refused, as AutorunWithoutTheWindow shows.
    std::ofstream(cli.windowProgram) << "window";
    EXPECT_EQ(cli.run({"options"}).out, OptionLines(false, false, false));

    // Covers both spellings, a value as the next argument and a value after an equals sign.
    // Power-off is not named and must stay off.
    EXPECT_EQ(cli.run({"options", "--autorun", "on", "--clock=on"}).out, OptionLines(true, false, true));
    const SystemOptions stored = LoadSystemOptions(cli.db.store());
    EXPECT_EQ(std::tuple(stored.autorun, stored.shutdown, stored.settime), std::tuple(1, 0, 1));
    // The log-on entry starts the window, not the command line (read and closed again: Windows
    // removes no open file).
    const std::string entryText = test::ReadBytes(cli.logOnEntry.entryFile());
    // The quote closes the program's path, so the name has to end right there; a path ending in
    // vemto-cli would not match.
    EXPECT_NE(entryText.find("vemto\""), std::string::npos) << entryText;
    EXPECT_EQ(entryText.find("vemto-cli"), std::string::npos) << entryText;

    // The clock was switched on by the earlier command and is not named here, so it must still be
    // on: each command changes just the options it is given.
    EXPECT_EQ(cli.run({"options", "--autorun", "off", "--power-off", "on"}).out,
              OptionLines(false, true, true));
    EXPECT_FALSE(std::filesystem::exists(cli.logOnEntry.entryFile()));
    EXPECT_EQ(cli.run({"options"}).out, OptionLines(false, true, true));
}

// The line of options' output that names option, after running args.
std::string OptionLine(test::CliFixture& cli, const std::vector<std::string>& args,
                       const std::string& option) {
    for (const std::string& line : cli.run(args).lines()) {
        // The tab belongs to the match: without it, "dingtalk" would also match the line of
        // "dingtalk-secret". When no line matches, "none" makes the caller's comparison fail with
        // a readable value.
        if (line.starts_with(option + "\t")) {
            return line;
        }
    }
    return "none";
}

// The daily refresh as the window sets it: a time of day switches it on, off keeps the time.
TEST(OptionsCommand, SetsTheDailyRefresh) {
    test::CliFixture cli;
    const auto refreshLine = [&](const std::vector<std::string>& args) {
        return OptionLine(cli, args, "refresh");
    };
    EXPECT_EQ(refreshLine({"options"}), "refresh\toff");
    EXPECT_EQ(refreshLine({"options", "--refresh", "6:05"}), "refresh\t06:05");
    // The time is stored as minutes since midnight, 365 for 06:05.
    EXPECT_EQ(LoadDailyRefreshSetting(cli.db.store()), (DailyRefreshSetting{true, 6 * 60 + 5}));
    EXPECT_EQ(refreshLine({"options", "--refresh", "off"}), "refresh\toff");
    EXPECT_EQ(LoadDailyRefreshSetting(cli.db.store()), (DailyRefreshSetting{false, 6 * 60 + 5}));
    // An hour past 23, a minute past 59, no colon, a one-digit minute (a one-digit hour is fine,
    // as 6:05 showed), a word without a time, and nothing at all.
    for (const char* refused : {"24:00", "7:60", "0730", "07:3", "on", ""}) {
        const test::CliResult result = cli.run({"options", "--refresh", refused});
        EXPECT_EQ(result.status, 2) << refused;
        EXPECT_NE(result.err.find("--refresh takes a time of day HH:MM"), std::string::npos) << result.err;
    }
    EXPECT_EQ(LoadDailyRefreshSetting(cli.db.store()), (DailyRefreshSetting{false, 6 * 60 + 5}));
}

TEST(OptionsCommand, SetsTheCatchUpPace) {
    test::CliFixture cli;
    EXPECT_EQ(OptionLine(cli, {"options", "--catch-up-pace", "10"}, "catch-up-pace"), "catch-up-pace\t10");
    EXPECT_EQ(LoadCatchUpSetting(cli.db.store()).paceSeconds, 10);
    // Zero is the lower end of the range and a real setting, not a missing one.
    EXPECT_EQ(OptionLine(cli, {"options", "--catch-up-pace", "0"}, "catch-up-pace"), "catch-up-pace\t0");
    // 601 is one past the upper end. Both commands get each value because run takes the same
    // option and must refuse it with the same message.
    for (const char* refused : {"601", "-1", "3s", "", "1.5"}) {
        for (const char* command : {"options", "run"}) {
            const test::CliResult result = cli.run({command, "--catch-up-pace", refused});
            EXPECT_EQ(result.status, 2) << command << " " << refused;
            EXPECT_NE(result.err.find("--catch-up-pace takes whole seconds from 0 to 600"), std::string::npos)
                << result.err;
        }
    }
    // Still the last accepted value. As the default is 3, a refusal that reset the setting would
    // show here as well.
    EXPECT_EQ(LoadCatchUpSetting(cli.db.store()).paceSeconds, 0);
}

struct RefusedOptions {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string message;
};

class RefusedOptionsTest : public testing::TestWithParam<RefusedOptions> {};

TEST_P(RefusedOptionsTest, ChangeNothing) {
    test::CliFixture cli; // no window program beside the command line
    const test::CliResult result = cli.run(GetParam().args);
    EXPECT_EQ(result.status, GetParam().status);
    // Searches for the message instead of comparing the whole text, so a case can give just the
    // telling part, such as "--sleep".
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    const SystemOptions stored = LoadSystemOptions(cli.db.store());
    // Two of the cases also pass a valid --clock on, in NotOnOrOff even before the bad option. It
    // must not be saved either: a refused command stores none of its options.
    EXPECT_EQ(std::tuple(stored.autorun, stored.shutdown, stored.settime), std::tuple(0, 0, 0));
    EXPECT_FALSE(std::filesystem::exists(cli.logOnEntry.entryFile()));
}

INSTANTIATE_TEST_SUITE_P(Options, RefusedOptionsTest,
                         testing::Values(RefusedOptions{"NotOnOrOff",
                                                        {"options", "--clock", "on", "--power-off", "yes"},
                                                        2,
                                                        "--power-off takes on or off"},
                                         RefusedOptions{
                                             "UnknownOption", {"options", "--sleep", "on"}, 2, "--sleep"},
                                         RefusedOptions{"AutorunWithoutTheWindow",
                                                        {"options", "--autorun", "on", "--clock", "on"},
                                                        1,
                                                        "the window program is not at"}),
                         [](const auto& info) { return info.param.name; });

TEST(OptionsCommand, GroupChatRobotsAreReadFromStandardInputAndNeverPrintedWhole) {
    test::FakeMarketplace market({});
    // The secret fed to the command below has to equal this one.
    market.setRobotSecret("SECsecret-1234");
    test::CliFixture cli;
    const std::string dingTalk = market.url("/robot/send?access_token=dt-token-5f1e");
    const std::string weCom = market.url("/cgi-bin/webhook/send?key=wc-key-9a");
    // Standard input is read line by line in a fixed order: the DingTalk address, its signing
    // secret, then the WeCom address.
    const test::CliResult set = cli.run({"options", "--dingtalk", "set", "--wecom", "set"},
                                        dingTalk + "\nSECsecret-1234\n" + weCom + "\n");
    ASSERT_EQ(set.status, 0) << set.err;
    // The secret is searched for without its SEC prefix, so output that cut off just the prefix
    // would still be caught.
    for (const char* secret : {"dt-token-5f1e", "secret-1234", "wc-key-9a"}) {
        EXPECT_EQ(set.out.find(secret), std::string::npos) << set.out;
        EXPECT_EQ(set.err.find(secret), std::string::npos) << set.err;
    }
    EXPECT_NE(set.out.find("dingtalk\t" + MaskedSecret(dingTalk)), std::string::npos) << set.out;

    const test::CliResult sent = cli.run({"notify-test"});
    EXPECT_EQ(sent.status, 0) << sent.err;
    EXPECT_EQ(sent.err, "钉钉群机器人：已发送\n企业微信群机器人：已发送\n");
    EXPECT_EQ(market.robotMessages(),
              (std::vector<test::RobotMessage>{{"dingtalk", "dt-token-5f1e", kRobotTestMessage},
                                               {"wecom", "wc-key-9a", kRobotTestMessage}}));
    // One robot failing: the other is tried all the same, each told, and the command fails.
    market.setFault(R"({"path":"/robot/send","status":404,"times":1})");
    const test::CliResult halfSent = cli.run({"notify-test"});
    EXPECT_EQ(halfSent.status, 1);
    EXPECT_EQ(halfSent.err, "钉钉群机器人：没有发出，找不到这个机器人：Webhook 地址不对，或机器人已被删除"
                            "（HTTP 状态 404）\n企业微信群机器人：已发送\n");
    // Two messages from the first round and WeCom's from the second; the request answered with 404
    // is not counted.
    EXPECT_EQ(market.robotMessages().size(), 3u);

    // Switching DingTalk off must drop its secret along with its address and leave WeCom as it
    // was.
    EXPECT_EQ(cli.run({"options", "--dingtalk", "off"}).status, 0);
    const std::vector<std::string> lines = cli.run({"options"}).lines();
    ASSERT_EQ(lines.size(), 8u); // the three options, the refresh and the catch-up pace first
    EXPECT_EQ(lines[5], "dingtalk\toff");
    EXPECT_EQ(lines[6], "dingtalk-secret\toff");
    EXPECT_EQ(lines[7], "wecom\t" + MaskedSecret(weCom));
}

TEST(OptionsCommand, AWebhookIsNeverAnArgumentAndMustBeHttps) {
    test::CliFixture cli;
    // The option takes a word such as set or off, so an address in that place is refused, and the
    // error must not echo the key it carries.
    const test::CliResult argument =
        cli.run({"options", "--wecom", "https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=wc-key-9a"});
    EXPECT_EQ(argument.status, 2);
    EXPECT_EQ(argument.err.find("wc-key-9a"), std::string::npos) << argument.err;

    // Here the address arrives the right way, and its plain http scheme is the reason for the
    // refusal.
    const test::CliResult plain =
        cli.run({"options", "--wecom", "set"}, "http://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=k\n");
    EXPECT_EQ(plain.status, 1);
    EXPECT_NE(plain.err.find("https://"), std::string::npos) << plain.err;
    EXPECT_FALSE(LoadChatRobots(cli.db.store(), cli.db.vault()).any());
    EXPECT_EQ(cli.run({"notify-test"}).status, 1); // no robot set
}

} // namespace
} // namespace vemto
