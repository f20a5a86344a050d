#include "cli/ArgumentList.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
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

} // namespace

int OptionsCommand(CliContext& context, const std::vector<std::string>& args) {
    ArgumentList::Syntax syntax;
    for (const OptionName& option : kOptions) {
        syntax.options.push_back(std::string("--") + option.name);
    }
    const ArgumentList list = ArgumentList::parse(args, syntax);
    list.expectWords(0, 0);
    std::optional<int> chosen[std::size(kOptions)];
    for (std::size_t i = 0; i < std::size(kOptions); ++i) {
        chosen[i] = SwitchValue(list, kOptions[i].name);
    }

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
    PrintOptions(context.console(), options);
    return kExitDone;
}

} // namespace vemto
