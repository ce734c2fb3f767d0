// The preferences domain on disk: one JSON file, typed so that a boolean, an integer,
// a double, a string and data each come back as what was stored. Every change is
// saved at once, atomically (temporary file, fsync, rename), readable only by the
// user. A file that cannot be read or understood is moved aside, never overwritten.
// When the file is a link (dotfiles kept in a repository), saves go through it to the
// file it points at, and the link stays.
#pragma once

#include "core/common/Result.h"
#include "core/preferences/PreferenceStore.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quillet {

class JsonPreferencesFile final : public PreferenceStore {
public:
    // Receives whole log lines, each starting with "quillet: ".
    using Logger = std::function<void(const std::string& line)>;

    // A larger file is not read (it would cost seconds and hundreds of megabytes at every
    // start), and a change that would make the file larger is refused.
    static constexpr std::size_t maxFileBytes = 1024 * 1024;
    // Arrays and objects nested deeper than this make the file unreadable: the library's
    // writer recurses once per level, so a deep file would overflow the stack.
    static constexpr int maxNesting = 64;

    // <config>/quillet/preferences.json, where <config> is XDG_CONFIG_HOME when that
    // is an absolute path, else <home>/.config; fails when neither is known.
    static Result<std::filesystem::path> pathFor(const char* xdgConfigHome, const char* home);
    // pathFor with the process environment, falling back to the password database
    // for the home directory.
    static Result<std::filesystem::path> defaultPath();

    // Loads the file now. A missing file is an empty domain (nothing is written until
    // something is set), and so is a link to a file that is not there yet. A file that
    // cannot be read, is larger than maxFileBytes, nests deeper than maxNesting, is not
    // JSON, does not hold an object, or is a link that another user owns, is renamed to
    // "<name>.corrupt-<UTC time>" with one log line naming both paths, and the domain
    // starts empty; if it cannot be renamed, it is left alone and no change is ever saved
    // over it. A null logger writes to standard error.
    explicit JsonPreferencesFile(std::filesystem::path path, Logger log = {});

    const std::filesystem::path& path() const { return file; }

    std::optional<PreferenceValue> object(std::string_view key) const override;
    // A value the file cannot hold (a double that is not finite, text or a key that is
    // not UTF-8, or one that would make the file larger than maxFileBytes) is refused
    // with invalidData and changes nothing. Otherwise the value is kept in memory and
    // saved; a failed save returns io and logs one line.
    Status set(std::string_view key, PreferenceValue value) override;
    Status remove(std::string_view key) override;
    // Entries no reader understands are left out, as object() leaves them out.
    std::vector<std::string> keys() const override;
    // Null, arrays, objects other than data, integers beyond 64 bits, as JSON text.
    std::map<std::string, std::string> untypedEntries() const override;

private:
    void load();
    void moveAside(const std::string& problem);
    Status save(const std::string& content);
    // The whole file's text; fails when it would be larger than maxFileBytes.
    Result<std::string> serialized() const;
    Status saveFailed(const std::string& why);

    std::filesystem::path file;
    Logger log;
    std::map<std::string, PreferenceValue, std::less<>> values;
    // Entries of a shape no reader understands (null, arrays, other objects, integers
    // beyond 64 bits), kept as JSON text so a save does not drop what a hand edit or
    // another version of the program put there. Readers see them as absent.
    std::map<std::string, std::string, std::less<>> foreignEntries;
    // Set when an unreadable file could not be moved aside: saving would destroy it.
    bool keepsUnreadableFile = false;
};

} // namespace quillet
