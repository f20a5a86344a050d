#pragma once

namespace vemto {

// The exit status of vemto-cli.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;        // refused or failed; the reason is on standard error
inline constexpr int kExitUsage = 2;         // wrong use of the command line
inline constexpr int kExitInterrupted = 130; // SIGINT or SIGTERM ended the command

} // namespace vemto
