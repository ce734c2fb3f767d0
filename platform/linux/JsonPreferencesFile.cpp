/*
 * Keeps the preferences in memory, loaded once from a JSON file, and rewrites the whole file after
 * every set or remove. Loading follows only symbolic links owned by the effective user and reads
 * at most maxFileBytes. It parses with a depth limit and sorts each top-level member into typed
 * values or raw JSON text. Any load failure renames the file aside. Saving serializes both maps,
 * falls back to compact text when indented text is too large, and writes into the link's target
 * through replaceFileContent.
 */
#include "platform/linux/JsonPreferencesFile.h"

#include "platform/linux/ErrnoText.h"
#include "platform/linux/FileReplacement.h"
#include "platform/linux/PrivateFiles.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace quillet {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Data is stored as a one-member object, which no other stored type can look like.
constexpr const char* dataMember = "$data";

// Room is 4 characters per started group of 3 bytes, e.g. 5 bytes give 8; the resize trims the
// text to the count EVP_EncodeBlock reports.
std::string base64Encode(const PreferenceData& data) {
    std::string text(4 * ((data.size() + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data.data(),
                                        static_cast<int>(data.size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

// EVP_DecodeBlock works on whole 4-character groups, so any other length is refused here; a
// character outside the alphabet makes it return a negative count.
std::optional<PreferenceData> base64Decode(const std::string& text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    PreferenceData data(text.size() / 4 * 3);
    const int decoded =
        EVP_DecodeBlock(data.data(), reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
    if (decoded < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts the bytes that the '=' padding stands for as zeros.
    std::size_t size = static_cast<std::size_t>(decoded);
    // e.g. "QQ==" decodes to 3 bytes, 2 of which stand for padding, leaving 1.
    if (text.ends_with("=="))
        size -= 2;
    else if (text.ends_with("="))
        size -= 1;
    data.resize(size);
    return data;
}

// Data becomes {"$data": "<base64>"}; every other alternative becomes the JSON type nlohmann picks
// for it.
json toJson(const PreferenceValue& value) {
    return std::visit(
        [](const auto& v) -> json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, PreferenceData>)
                return json{{dataMember, base64Encode(v)}};
            else
                return json(v);
        },
        value);
}

std::optional<PreferenceValue> fromJson(const json& entry) {
    switch (entry.type()) {
    case json::value_t::boolean:
        return entry.get<bool>();
    case json::value_t::number_integer:
        return entry.get<std::int64_t>();
    case json::value_t::number_unsigned:
        // The parser reads every non-negative integer as unsigned.
        if (entry.get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max())
            return static_cast<std::int64_t>(entry.get<std::uint64_t>());
        // A value above the int64 maximum has no typed form and ends up in foreignEntries as text.
        return std::nullopt;
    case json::value_t::number_float:
        return entry.get<double>();
    case json::value_t::string:
        return entry.get<std::string>();
    case json::value_t::object:
        // Only an object with exactly one string member "$data" that decodes counts as data; one
        // with a second member, or bad base64, stays foreign JSON.
        if (entry.size() == 1 && entry.contains(dataMember) && entry[dataMember].is_string()) {
            if (auto data = base64Decode(entry[dataMember].get<std::string>()))
                return PreferenceValue(std::move(*data));
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// Whether the file can hold this entry exactly; dumping checks the UTF-8.
bool representable(std::string_view key, const PreferenceValue& value) {
    // JSON has no literal for NaN or infinity; nlohmann would write them as null, which reads back
    // as something else.
    if (const double* number = std::get_if<double>(&value); number && !std::isfinite(*number))
        return false;
    try {
        json entry = json::object();
        // dump throws on a key or string that is not valid UTF-8, and the catch turns that into
        // false; the trial document is thrown away.
        entry[std::string(key)] = toJson(value);
        (void)entry.dump();
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

// Where a save must go: `path` itself, or the end of the chain of links that starts there
// (relative links count from their own folder). The end need not exist yet. A link that
// another user owns is not followed: anyone who could plant it could redirect our writes.
Result<fs::path> whereLinksLead(const fs::path& path) {
    fs::path current = path;
    // As many links as the kernel follows in one path.
    for (int followed = 0; followed <= 40; ++followed) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            const int error = errno;
            // Not there, or a file stands where a folder of the path should be: nothing to
            // read, and saving will say what is in the way.
            if (error == ENOENT || error == ENOTDIR)
                return current;
            return fail(ErrorCode::io, errnoText(error));
        }
        if (!S_ISLNK(info.st_mode))
            return current;
        if (info.st_uid != ::geteuid())
            return fail(ErrorCode::permissionDenied, "is a link owned by another user (uid " +
                                                         std::to_string(info.st_uid) + ")");
        std::error_code error;
        const fs::path target = fs::read_symlink(current, error);
        if (error)
            return fail(ErrorCode::io, error.message());
        // A relative target counts from the link's folder and is not normalized, e.g. a link in
        // ~/.config/quillet pointing to ../dotfiles/p.json continues at
        // ~/.config/quillet/../dotfiles/p.json.
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return fail(ErrorCode::io, "is a chain of too many links");
}

} // namespace

// Neither path is checked on disk; a relative XDG_CONFIG_HOME such as "config" is ignored in
// favour of <home>/.config.
Result<fs::path> JsonPreferencesFile::pathFor(const char* xdgConfigHome, const char* home) {
    fs::path config;
    if (xdgConfigHome && fs::path(xdgConfigHome).is_absolute())
        config = xdgConfigHome;
    else if (home && fs::path(home).is_absolute())
        config = fs::path(home) / ".config";
    else
        return fail(ErrorCode::unavailable, "No home folder is known for the settings.");
    return config / "quillet" / "preferences.json";
}

Result<fs::path> JsonPreferencesFile::defaultPath() {
    const std::optional<std::string> home = homeFolder();
    return pathFor(std::getenv("XDG_CONFIG_HOME"), home ? home->c_str() : nullptr);
}

JsonPreferencesFile::JsonPreferencesFile(fs::path path, Logger logger)
    : file(std::move(path)), log(std::move(logger)) {
    // The empty logger is replaced before load(), which may log through it.
    if (!log)
        log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    // The constructor never fails; every load problem ends in an empty domain or a logged line.
    load();
}

void JsonPreferencesFile::load() {
    const auto target = whereLinksLead(file);
    if (!target) {
        moveAside(target.error().description);
        return;
    }
    std::error_code error;
    // A missing target, or one whose status cannot be read, leaves the domain empty and moves
    // nothing aside.
    const auto status = fs::symlink_status(*target, error);
    if (error || status.type() == fs::file_type::not_found)
        return;
    const auto text = readWholeFile(*target, maxFileBytes);
    if (!text) {
        // readWholeFile reports an oversized file as invalidData with a finished phrase, which is
        // used as it is; other failures are wrapped.
        moveAside(text.error().code == ErrorCode::invalidData
                      ? text.error().description
                      : "cannot be read (" + text.error().description + ")");
        return;
    }
    bool tooDeep = false;
    // An object or array starting at depth maxNesting or more sets tooDeep, and from then on every
    // event returns false, so nothing more is kept.
    const auto depthLimit = [&tooDeep](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start ||
             event == json::parse_event_t::array_start) &&
            depth >= maxNesting)
            tooDeep = true;
        // Dropping every value from here on keeps the rest of a deep file out of memory.
        return !tooDeep;
    };
    // With exceptions off, a syntax error yields a discarded value; tooDeep is checked first so a
    // deep file gets its own message.
    const json document = json::parse(*text, depthLimit, false);
    if (tooDeep) {
        moveAside("nests arrays or objects deeper than " + std::to_string(maxNesting) + " levels");
        return;
    }
    if (document.is_discarded()) {
        moveAside("is not valid JSON");
        return;
    }
    if (!document.is_object()) {
        moveAside("does not hold a JSON object");
        return;
    }
    // Each top-level member goes to exactly one map: values when fromJson accepts it, otherwise
    // foreignEntries as compact JSON text.
    for (const auto& [key, entry] : document.items()) {
        if (auto value = fromJson(entry))
            values.emplace(key, std::move(*value));
        else
            foreignEntries.emplace(key, entry.dump());
    }
}

void JsonPreferencesFile::moveAside(const std::string& problem) {
    // asidePath adds a UTC stamp, plus a counter when needed, to find a name not yet in use.
    const std::string aside = asidePath(file).string();
    // Renames the path itself, not a link's target, so when the path is a link the link is what
    // moves.
    if (::rename(file.c_str(), aside.c_str()) != 0) {
        const int renameError = errno;
        // Blocks every later save, since a save would replace the kept file.
        keepsUnreadableFile = true;
        log("quillet: preferences file " + file.string() + " " + problem +
            " and could not be moved to " + aside + " (" + errnoText(renameError) +
            "); using defaults and saving no changes over it");
        return;
    }
    log("quillet: preferences file " + file.string() + " " + problem + "; moved it to " + aside +
        " and using defaults");
}

std::optional<PreferenceValue> JsonPreferencesFile::object(std::string_view key) const {
    const auto it = values.find(key);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

Status JsonPreferencesFile::set(std::string_view key, PreferenceValue value) {
    if (!representable(key, value))
        return fail(ErrorCode::invalidData, "This value cannot be stored in the settings file.");
    // Kept so that a value too large for the file changes nothing.
    std::optional<PreferenceValue> previous;
    // The old value and any foreign entry under the key are taken out before the new value goes
    // in, so a serialized() failure can restore both maps exactly.
    if (const auto it = values.find(key); it != values.end())
        previous = it->second;
    std::optional<std::string> previousForeign;
    if (const auto foreign = foreignEntries.find(key); foreign != foreignEntries.end()) {
        previousForeign = std::move(foreign->second);
        foreignEntries.erase(foreign);
    }
    values.insert_or_assign(std::string(key), std::move(value));
    auto content = serialized();
    if (!content) {
        // representable already checked the value's form, so only the size limit fails here; a
        // save failure after this point keeps the new value in memory.
        if (previous)
            values.insert_or_assign(std::string(key), std::move(*previous));
        else
            values.erase(values.find(key));
        if (previousForeign)
            foreignEntries.emplace(std::string(key), std::move(*previousForeign));
        return std::unexpected(content.error());
    }
    return save(*content);
}

Status JsonPreferencesFile::remove(std::string_view key) {
    const auto it = values.find(key);
    const auto foreign = foreignEntries.find(key);
    // Removing an absent key writes nothing and succeeds.
    if (it == values.end() && foreign == foreignEntries.end())
        return {};
    if (it != values.end())
        values.erase(it);
    if (foreign != foreignEntries.end())
        foreignEntries.erase(foreign);
    const auto content = serialized();
    // Unlike set, a too-large result is logged and returned as io, and the key stays removed in
    // memory.
    if (!content)
        return saveFailed(content.error().description);
    return save(*content);
}

std::vector<std::string> JsonPreferencesFile::keys() const {
    std::vector<std::string> names;
    // Names come out sorted, as std::map keeps them; foreign entries are not listed.
    for (const auto& entry : values)
        names.push_back(entry.first);
    return names;
}

std::map<std::string, std::string> JsonPreferencesFile::untypedEntries() const {
    return {foreignEntries.begin(), foreignEntries.end()};
}

Status JsonPreferencesFile::saveFailed(const std::string& why) {
    log("quillet: could not save preferences to " + file.string() + ": " + why);
    return fail(ErrorCode::io, "The settings could not be saved: " + why);
}

Result<std::string> JsonPreferencesFile::serialized() const {
    json document = json::object();
    for (const auto& [key, value] : values)
        document[key] = toJson(value);
    // Foreign text came from dump during load, so parsing it back gives the same JSON.
    for (const auto& [key, entry] : foreignEntries)
        document[key] = json::parse(entry);
    // Indented for a person to read, unless only the compact form fits.
    for (const int indent : {2, -1}) {
        std::string text = document.dump(indent) + "\n";
        // e.g. a 1.1 MB indented document is tried again in compact form, and the change is
        // refused only when that also exceeds 1048576 bytes.
        if (text.size() <= maxFileBytes)
            return text;
    }
    return fail(ErrorCode::invalidData,
                "The settings file would grow beyond " + std::to_string(maxFileBytes) + " bytes.");
}

Status JsonPreferencesFile::save(const std::string& content) {
    // Checked before touching the disk, so the unreadable file stays exactly as found.
    if (keepsUnreadableFile)
        return saveFailed("the unreadable file there is kept as it is");
    // Links are resolved again at each save, so a link changed since loading is followed to its
    // current target.
    const auto target = whereLinksLead(file);
    if (!target)
        return saveFailed("the file " + target.error().description);

    const fs::path directory = target->parent_path();
    // Creates any missing folders up to the target's folder, each with mode 0700.
    if (auto made = makePrivateDirectories(directory); !made)
        return saveFailed(made.error().description);

    if (auto replaced = replaceFileContent(*target, content, 0600); !replaced) {
        const FileReplacementFailure& failure = replaced.error();
        return saveFailed(failure.creatingTemporary ? "cannot create a file in " +
                                                          directory.string() + ": " + failure.reason
                                                    : failure.reason);
    }
    // After the rename, syncing the folder makes the new directory entry durable; a failure here
    // is ignored.
    syncDirectory(directory);
    return {};
}

} // namespace quillet
