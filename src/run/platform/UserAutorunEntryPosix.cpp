/*
 * Builds the desktop-file entry on the default autostart folder, looked up anew at each call.
 */
#include "run/platform/UserAutorunEntry.h"

#include "run/platform/XdgAutostartEntry.h"

namespace vemto {

std::unique_ptr<AutorunEntry> MakeUserAutorunEntry() {
    return std::make_unique<XdgAutostartEntry>(XdgAutostartEntry::defaultDirectory());
}

} // namespace vemto
