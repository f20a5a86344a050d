#include "cli/ArgumentList.h"
#include "cli/CatchUpPaceOption.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "model/ChatRobots.h"
#include "store/DailyRefreshSetting.h"
#include "system/PathText.h"

#include <filesystem>
#include <optional>

namespace vemto {

namespace {

// One option as the command line names it, and where it lives in the stored options.
struct OptionName {
    const char* name; // as printed; "--" + name sets it
    int SystemOptions::*value;
};

constexpr OptionName kOptions[] = {
    {"autorun", &SystemOptions::autorun},
    {"power-off", &SystemOptions::shutdown},
    {"clock", &SystemOptions::settime},
};

// "on" or "off" of --NAME, checked before anything is changed.
std::optional<int> SwitchValue(const ArgumentList& list, const char* name) {
    const std::string option = std::string("--") + name;
    const std::optional<std::string> value = list.value(option);
    if (!value) {
        return std::nullopt;
    }
    if (*value != "on" && *value != "off") {
        throw UsageError(option + " takes on or off, not \"" + *value + "\"");
    }
    return *value == "on" ? 1 : 0;
}

void PrintOptions(Console& console, const SystemOptions& options) {
    for (const OptionName& option : kOptions) {
        console.result(std::string(option.name) + "\t" + (options.*option.value == 1 ? "on" : "off"));
    }
}

// The daily refresh of --refresh HH:MM|off, checked before anything is changed; nothing when not
// given. A time switches the refresh on at that time; off keeps the time for later.
std::optional<DailyRefreshSetting> RefreshChoice(const ArgumentList& list) {
    const std::optional<std::string> value = list.value("--refresh");
    if (!value) {
        return std::nullopt;
    }
    if (*value == "off") {
        return DailyRefreshSetting{.on = false};
    }
    const std::optional<int> minute = ParseMinuteOfDay(*value);
    if (!minute) {
        throw UsageError("--refresh takes a time of day HH:MM (00:00 to 23:59) or off, not \"" + *value +
                         "\"");
    }
    return DailyRefreshSetting{.on = true, .minuteOfDay = *minute};
}

void PrintRefresh(Console& console, const DailyRefreshSetting& setting) {
    console.result(std::string("refresh\t") + (setting.on ? FormatMinuteOfDay(setting.minuteOfDay) : "off"));
}

// A robot's setting as printed: masked, never whole.
std::string Shown(const std::string& secret) {
    return secret.empty() ? "off" : MaskedSecret(secret);
}

void PrintRobots(Console& console, const ChatRobots& robots) {
    console.result("dingtalk\t" + Shown(robots.dingTalkWebhook));
    console.result("dingtalk-secret\t" + Shown(robots.dingTalkSecret));
    console.result("wecom\t" + Shown(robots.weComWebhook));
}

// "set" or "off" of a robot option; nothing when not given.
std::optional<bool> RobotChoice(const ArgumentList& list, const char* option) {
    const std::optional<std::string> value = list.value(option);
    if (!value) {
        return std::nullopt;
    }
    if (*value != "set" && *value != "off") {
        // Most likely the webhook itself: never repeat it.
        throw UsageError(std::string(option) + " takes set or off; the address is read from standard input, "
                                               "never taken as an argument");
    }
    return *value == "set";
}

// The robots with the choices of the command line applied: what is set is read from standard
// input, one line each, as passwords are (a webhook is a key to the group).
ChatRobots ChosenRobots(Console& console, ChatRobots robots, std::optional<bool> dingTalk,
                        std::optional<bool> weCom) {
    if (dingTalk) {
        robots.dingTalkWebhook =
            *dingTalk ? console.readLine("钉钉群机器人 Webhook 地址：", true).value_or("") : "";
        robots.dingTalkSecret =
            *dingTalk ? console.readLine("钉钉加签密钥（SEC 开头，未加签则留空）：", true).value_or("") : "";
    }
    if (weCom) {
        robots.weComWebhook =
            *weCom ? console.readLine("企业微信群机器人 Webhook 地址：", true).value_or("") : "";
    }
    return robots;
}

} // namespace

int OptionsCommand(CliContext& context, const std::vector<std::string>& args) {
    ArgumentList::Syntax syntax{{}, {"--dingtalk", "--wecom", "--refresh", "--catch-up-pace"}};
    for (const OptionName& option : kOptions) {
        syntax.options.push_back(std::string("--") + option.name);
    }
    const ArgumentList list = ArgumentList::parse(args, syntax);
    list.expectWords(0, 0);
    std::optional<int> chosen[std::size(kOptions)];
    for (std::size_t i = 0; i < std::size(kOptions); ++i) {
        chosen[i] = SwitchValue(list, kOptions[i].name);
    }
    const std::optional<DailyRefreshSetting> refreshChoice = RefreshChoice(list);
    const std::optional<int> paceChoice = CatchUpPaceChoice(list);
    const std::optional<bool> dingTalk = RobotChoice(list, "--dingtalk");
    const std::optional<bool> weCom = RobotChoice(list, "--wecom");

    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    SystemOptions options = core->storedOptions();
    bool changed = false;
    for (std::size_t i = 0; i < std::size(kOptions); ++i) {
        if (chosen[i]) {
            options.*kOptions[i].value = *chosen[i];
            changed = true;
        }
    }
    if (changed) {
        CliEnvironment& environment = context.environment();
        std::error_code ec;
        if (options.autorun == 1 && !std::filesystem::is_regular_file(environment.windowProgram, ec)) {
            context.console().message("autorun: the window program is not at " +
                                      PathToUtf8(environment.windowProgram) + " (nothing was changed)");
            return kExitFailed;
        }
        if (!core->saveOptions(options, environment.logOnEntry, environment.windowProgram)) {
            return kExitFailed;
        }
    }
    DailyRefreshSetting refresh = core->dailyRefreshSetting();
    if (refreshChoice) {
        // off keeps the time stored, so "on" again later finds it
        refresh = refreshChoice->on ? *refreshChoice : DailyRefreshSetting{false, refresh.minuteOfDay};
        if (!core->saveDailyRefreshSetting(refresh)) {
            return kExitFailed;
        }
    }
    CatchUpSetting catchUp = core->catchUpSetting();
    if (paceChoice) {
        catchUp.paceSeconds = *paceChoice;
        if (!core->saveCatchUpSetting(catchUp)) {
            return kExitFailed;
        }
    }
    ChatRobots robots = core->chatRobots();
    if (dingTalk || weCom) {
        robots = ChosenRobots(context.console(), std::move(robots), dingTalk, weCom);
        if (!core->saveChatRobots(robots)) {
            return kExitFailed;
        }
    }
    PrintOptions(context.console(), options);
    PrintRefresh(context.console(), refresh);
    context.console().result("catch-up-pace\t" + std::to_string(catchUp.paceSeconds));
    PrintRobots(context.console(), robots);
    return kExitDone;
}

int NotifyTestCommand(CliContext& context, const std::vector<std::string>& args) {
    ArgumentList::parse(args, {}).expectWords(0, 0);
    VemtoCore* core = context.coreWithStore();
    if (!core) {
        return kExitFailed;
    }
    if (!core->chatRobots().any()) {
        context.console().message(
            "No group-chat robot is set: vemto-cli options --dingtalk set (or --wecom set).");
        return kExitFailed;
    }
    // Every robot is tried and told, one line each.
    const RobotSendReport report = core->sendRobotTestMessage(context.stop());
    context.console().message(RobotSendReportText(report));
    return EveryRobotTookIt(report) ? kExitDone : kExitFailed;
}

} // namespace vemto
