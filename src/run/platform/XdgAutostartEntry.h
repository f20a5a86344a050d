#pragma once

#include "run/platform/AutorunEntry.h"

namespace vemto {

// The log-on entry of freedesktop.org desktops: vemto.desktop in the user's autostart folder.
class XdgAutostartEntry : public AutorunEntry {
public:
    // autostartDir is normally defaultDirectory(); tests give a folder of their own.
    explicit XdgAutostartEntry(std::filesystem::path autostartDir);

    // $XDG_CONFIG_HOME/autostart, else ~/.config/autostart.
    static std::filesystem::path defaultDirectory();

    bool write(const std::filesystem::path& program) override;
    bool remove() override;

    std::filesystem::path entryFile() const { return dir_ / "vemto.desktop"; }

private:
    std::filesystem::path dir_;
};

} // namespace vemto
