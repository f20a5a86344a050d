/*
 * Builds the registry entry with its default key, the user's real Run key.
 */
#include "run/platform/UserAutorunEntry.h"

#include "run/platform/RegistryRunEntry.h"

namespace vemto {

std::unique_ptr<AutorunEntry> MakeUserAutorunEntry() {
    return std::make_unique<RegistryRunEntry>();
}

} // namespace vemto
