#pragma once

#include "app/VemtoCore.h"
#include "cli/CliEnvironment.h"
#include "cli/PrintingUiPort.h"

#include <filesystem>
#include <memory>

namespace vemto {

// One command's view of the program: its environment, the database it works on and, made
// when first needed, the printing UiPort and the core.
class CliContext {
public:
    CliContext(CliEnvironment& environment, std::filesystem::path database);
    ~CliContext();

    CliEnvironment& environment() { return environment_; }
    Console& console() { return environment_.console; }
    std::stop_token stop() const { return environment_.stop; }
    const std::filesystem::path& database() const { return database_; }

    PrintingUiPort& ui();
    VemtoCore& core();
    // The core with its store open and no account signed in; nothing when the database is
    // missing or cannot be opened (the message has been shown).
    VemtoCore* coreWithStore();

private:
    CliEnvironment& environment_;
    std::filesystem::path database_;
    std::unique_ptr<PrintingUiPort> ui_;
    std::unique_ptr<VemtoCore> core_;
};

} // namespace vemto
