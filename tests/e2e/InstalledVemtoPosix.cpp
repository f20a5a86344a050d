/*
 * Changes the owner of the installation folder, then of what lies below it, and throws at the
 * first failure, leaving earlier entries changed.
 */
#include "InstalledVemto.h"

#include <stdexcept>
#include <unistd.h>

namespace vemto::test {

void InstalledVemto::handOver(bool toUnprivileged) const {
    const uid_t user = toUnprivileged ? kUnprivilegedId : ::geteuid();
    const gid_t group = toUnprivileged ? kUnprivilegedId : ::getegid();
    auto give = [&](const std::filesystem::path& path) {
        // lchown changes a symbolic link itself, not its target.
        if (::lchown(path.c_str(), user, group) != 0) {
            throw std::runtime_error("cannot hand over " + path.string());
        }
    };
    give(folder());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder())) {
        give(entry.path());
    }
}

} // namespace vemto::test
