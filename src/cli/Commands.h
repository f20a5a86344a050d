/*
 * Declares the functions behind the subcommands, all with one signature so that a caller can treat
 * them alike.
 */
#pragma once

#include "cli/CliContext.h"

#include <string>
#include <vector>

namespace vemto {

// The commands of vemto-cli. Each takes the arguments that follow its name (and subcommand),
// returns the exit status and throws UsageError for wrong use.
int AccountAddCommand(CliContext& context, const std::vector<std::string>& args);
// Accepts neither words nor options. It prints one result per stored account; with none stored it
// prints nothing and still returns kExitDone.
int AccountListCommand(CliContext& context, const std::vector<std::string>& args);
// Takes the name as its one word and the new password from standard input. A name that is not
// stored returns kExitFailed.
int AccountPasswordCommand(CliContext& context, const std::vector<std::string>& args);
// Takes one name and, optionally, "--yes". A declined question returns kExitFailed, so a script
// can tell it from a finished deletion.
int AccountDeleteCommand(CliContext& context, const std::vector<std::string>& args);
int FetchCommand(CliContext& context, const std::vector<std::string>& args);
int OffersCommand(CliContext& context, const std::vector<std::string>& args);
int WindowListCommand(CliContext& context, const std::vector<std::string>& args);
int WindowAddCommand(CliContext& context, const std::vector<std::string>& args);
int WindowDeleteCommand(CliContext& context, const std::vector<std::string>& args);
int RulesShowCommand(CliContext& context, const std::vector<std::string>& args);
int RulesSetCommand(CliContext& context, const std::vector<std::string>& args);
int PlanCommand(CliContext& context, const std::vector<std::string>& args);
int IntervalCommand(CliContext& context, const std::vector<std::string>& args);
int RepostCommand(CliContext& context, const std::vector<std::string>& args);
int HistoryCommand(CliContext& context, const std::vector<std::string>& args);
int StatusCommand(CliContext& context, const std::vector<std::string>& args);
int OptionsCommand(CliContext& context, const std::vector<std::string>& args);
int NotifyTestCommand(CliContext& context, const std::vector<std::string>& args);
int RunCommand(CliContext& context, const std::vector<std::string>& args);

} // namespace vemto
