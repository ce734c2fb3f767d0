// The remembered pins on disk: $XDG_STATE_HOME/quillet/pins.json (~/.local/state when the
// variable is not set), in the format of core/pinmemory/PinsStateFile.h. Saves replace the
// file atomically, readable by the user only, in a folder made private to the user. A file
// that is too large, cannot be read or is rejected by the reader is moved aside to
// "pins.json.corrupt-<UTC time>", with one log line naming both paths, and loading goes on
// with no pins; one that cannot be moved is left alone and no save goes over it. A link in
// the file's place is not followed: it counts as a file that cannot be read.
#pragma once

#include "core/common/Result.h"
#include "platform/PinsStateStore.h"

#include <filesystem>
#include <functional>
#include <string>

namespace quillet {

class XdgPinsStateStore final : public PinsStateStore {
public:
    // Receives whole log lines, each starting with "quillet: ".
    using Logger = std::function<void(const std::string& line)>;

    // <state>/quillet/pins.json, where <state> is XDG_STATE_HOME when that is an absolute
    // path, else <home>/.local/state; fails with unavailable when neither is known.
    static Result<std::filesystem::path> pathFor(const char* xdgStateHome, const char* home);
    // pathFor with the process environment, falling back to the password database for the
    // home folder.
    static Result<std::filesystem::path> defaultPath();

    // Reads nothing yet. A null logger writes to standard error.
    explicit XdgPinsStateStore(std::filesystem::path path, Logger log = {});

    const std::filesystem::path& path() const { return file; }

    std::vector<SavedPin> load() override;
    Status save(std::span<const SavedPin> pins) override;
    Status forget() override;

private:
    void setAside(const std::string& problem);

    std::filesystem::path file;
    Logger log;
    // Set when an unreadable file could not be moved aside: saving would destroy it.
    bool keepsUnreadableFile = false;
};

} // namespace quillet
