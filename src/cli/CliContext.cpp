/*
 * Holds what one command needs and builds the printing port and the core on first use. Later calls
 * get the same objects, so a command's steps share one core and its store.
 */
#include "cli/CliContext.h"

namespace vemto {

CliContext::CliContext(CliEnvironment& environment, std::filesystem::path database)
    : environment_(environment), database_(std::move(database)) {}

CliContext::~CliContext() {
    core_.reset(); // its threads report to the UiPort until they end
}

PrintingUiPort& CliContext::ui() {
    if (!ui_) {
        ui_ = std::make_unique<PrintingUiPort>(environment_.console, environment_.platform.clock);
    }
    return *ui_;
}

VemtoCore& CliContext::core() {
    if (!core_) {
        core_ = std::make_unique<VemtoCore>(
            ui(), environment_.platform,
            VemtoCore::Files{database_, environment_.program, environment_.keyFile});
    }
    return *core_;
}

VemtoCore* CliContext::coreWithStore() {
    VemtoCore& vemto = core();
    // An open store is reused; openStoreOnly runs only when there is none, so repeated calls are
    // fine.
    if (!vemto.hasStore() && !vemto.openStoreOnly()) {
        return nullptr;
    }
    return &vemto;
}

} // namespace vemto
