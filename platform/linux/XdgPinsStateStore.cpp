/*
 * Finds, loads, saves and deletes the remembered-pins file. pathFor picks the location, and load
 * reads and parses the file. Any file that load cannot use is handed to setAside, which renames
 * it; when the rename fails, setAside sets keepsUnreadableFile instead. save checks that flag
 * before it writes and refuses while it is set, and forget clears it after deleting the file. Only
 * load can set the flag, so a save with no load before it goes over whatever file is there.
 */
#include "platform/linux/XdgPinsStateStore.h"

#include "core/pinmemory/PinsStateFile.h"
#include "platform/linux/ErrnoText.h"
#include "platform/linux/FileReplacement.h"
#include "platform/linux/PrivateFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace quillet {

namespace fs = std::filesystem;

// A relative or empty XDG_STATE_HOME is passed over, not rejected. For example, xdgStateHome
// "state" with home "/home/a" gives /home/a/.local/state/quillet/pins.json. A relative home fails
// the same way a null one does.
Result<fs::path> XdgPinsStateStore::pathFor(const char* xdgStateHome, const char* home) {
    fs::path state;
    if (xdgStateHome && fs::path(xdgStateHome).is_absolute())
        state = xdgStateHome;
    else if (home && fs::path(home).is_absolute())
        state = fs::path(home) / ".local" / "state";
    else
        return fail(ErrorCode::unavailable, "No home folder is known for the remembered pins.");
    return state / "quillet" / "pins.json";
}

Result<fs::path> XdgPinsStateStore::defaultPath() {
    // The optional is held in a local so the c_str pointer handed to pathFor stays valid for the
    // whole call.
    const std::optional<std::string> home = homeFolder();
    return pathFor(std::getenv("XDG_STATE_HOME"), home ? home->c_str() : nullptr);
}

XdgPinsStateStore::XdgPinsStateStore(fs::path path, Logger logger)
    : file(std::move(path)), log(std::move(logger)) {
    if (!log)
        log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
}

std::vector<SavedPin> XdgPinsStateStore::load() {
    std::error_code error;
    // symlink_status does not follow a link, so a link at the path is not reported as missing.
    // Either an error while asking or no entry at all means there is nothing to load, and nothing
    // is moved aside.
    const auto status = fs::symlink_status(file, error);
    if (error || status.type() == fs::file_type::not_found)
        return {};
    const auto text = readWholeFile(file, PinsStateLimits::maxFileBytes);
    if (!text) {
        // An invalidData description already reads as a phrase after "pins file <path>", so it is
        // used as is. Other errors are wrapped as "cannot be read (...)".
        setAside(text.error().code == ErrorCode::invalidData
                     ? text.error().description
                     : "cannot be read (" + text.error().description + ")");
        return {};
    }
    auto pins = parsePinsState(*text);
    if (!pins) {
        setAside(pins.error().description);
        return {};
    }
    return std::move(*pins);
}

// The problem text is spliced into the log line right after the file path, so it must read as a
// predicate such as "cannot be read (...)".
void XdgPinsStateStore::setAside(const std::string& problem) {
    const std::string aside = asidePath(file).string();
    if (::rename(file.c_str(), aside.c_str()) != 0) {
        // errno is saved before any string building or logging, which could overwrite it.
        const int renameError = errno;
        keepsUnreadableFile = true;
        log("quillet: pins file " + file.string() + " " + problem + " and could not be moved to " +
            aside + " (" + errnoText(renameError) +
            "); starting with no pins and saving none over it");
        return;
    }
    log("quillet: pins file " + file.string() + " " + problem + "; moved it to " + aside +
        " and starting with no pins");
}

Status XdgPinsStateStore::save(std::span<const SavedPin> pins) {
    // Writing now would destroy the unreadable file that could not be moved aside. This holds
    // until forget removes it.
    if (keepsUnreadableFile)
        return fail(ErrorCode::io,
                    "The pins file " + file.string() + " could not be read and is kept as it is.");
    const fs::path directory = file.parent_path();
    if (auto made = makePrivateDirectories(directory); !made)
        return fail(ErrorCode::io, "The pins could not be saved: " + made.error().description);
    // replaceFileContent swaps the content in whole. Mode 0600 keeps the new file readable by the
    // owner only.
    if (auto replaced = replaceFileContent(file, serializePinsState(pins), 0600); !replaced) {
        const FileReplacementFailure& failure = replaced.error();
        return fail(ErrorCode::io,
                    "The pins could not be saved: " +
                        (failure.creatingTemporary ? "cannot create a file in " +
                                                         directory.string() + ": " + failure.reason
                                                   : failure.reason));
    }
    // The directory is synced only after a successful replacement; save reports success whatever
    // it finds.
    syncDirectory(directory);
    return {};
}

Status XdgPinsStateStore::forget() {
    // A file that is already absent counts as removed, so calling forget twice succeeds both
    // times.
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
        const int error = errno;
        return fail(ErrorCode::io, "The pins file " + file.string() +
                                       " could not be removed: " + errnoText(error));
    }
    // Nothing is left to protect.
    keepsUnreadableFile = false;
    return {};
}

} // namespace quillet
