// Starting Quillet at login through an XDG autostart entry,
// `$XDG_CONFIG_HOME/autostart/quillet.desktop` (`~/.config` without XDG_CONFIG_HOME), that
// runs the installed program by its absolute path. The entry is written atomically (a
// temporary file renamed over it) and removed on switch-off. Its state is read from the file
// at each call, so a change made by hand or by the desktop's own settings shows.
#pragma once

#include "platform/LoginItems.h"

#include <filesystem>
#include <optional>
#include <string>

namespace quillet {

class XdgLoginItems final : public LoginItems {
public:
    // `autostartDirectory`: where the entry lives; nothing when no configuration directory
    // is known (status notFound, changes fail). `program`: the absolute path it runs.
    XdgLoginItems(std::optional<std::filesystem::path> autostartDirectory,
                  std::filesystem::path program);

    // From XDG_CONFIG_HOME or HOME, running the program of this process.
    static XdgLoginItems forThisProcess();
    // The autostart directory for the given variables; nothing when neither is an
    // absolute path.
    static std::optional<std::filesystem::path> autostartDirectoryFor(const char* xdgConfigHome,
                                                                      const char* home);
    // The entry's text for `program`; nothing when the path cannot be written in an entry
    // (it holds a line break).
    static std::optional<std::string> desktopEntry(const std::filesystem::path& program);

    LoginItemStatus status() const override;
    Status registerLoginItem() override;
    Status unregisterLoginItem() override;

    std::optional<std::filesystem::path> entryPath() const;

private:
    std::optional<std::filesystem::path> directory;
    std::filesystem::path program;
};

} // namespace quillet
