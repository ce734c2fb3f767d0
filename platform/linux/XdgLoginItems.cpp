/*
 * Manages an XDG autostart entry for a program. The directory and program path are fixed at
 * construction. status reads the entry anew on each call, register writes it through
 * replaceFileContent, and unregister removes it. Before the entry is written, desktopEntry builds
 * its text and execArgument escapes the program path for the Exec key.
 */
#include "platform/linux/XdgLoginItems.h"

#include "platform/linux/ErrnoText.h"
#include "platform/linux/FileReplacement.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace fs = std::filesystem;

namespace {

constexpr const char* entryName = "quillet.desktop";

// The Exec key's form of one argument: quoted, with the characters the quoting reserves
// escaped, then the string escapes of the entry's value syntax (backslash doubled) and the
// field-code escape for "%".
std::string execArgument(const std::string& argument) {
    // Example: the argument a"b%c becomes "a\"b%c" after quoting. The value pass then doubles the
    // backslash and the percent sign, giving "a\\"b%%c".
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (const char c : quoted) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '%')
            value += "%%";
        else
            value += c;
    }
    return value;
}

// A text made only of spaces, tabs and carriage returns gives an empty string.
std::string trimmedEntryPart(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

XdgLoginItems::XdgLoginItems(std::optional<fs::path> autostartDirectory, fs::path program)
    : directory(std::move(autostartDirectory)), program(std::move(program)) {}

// An empty or relative XDG_CONFIG_HOME is ignored in favour of HOME. An empty or relative HOME
// gives nothing at all.
std::optional<fs::path> XdgLoginItems::autostartDirectoryFor(const char* xdgConfigHome,
                                                             const char* home) {
    if (xdgConfigHome && fs::path(xdgConfigHome).is_absolute())
        return fs::path(xdgConfigHome) / "autostart";
    if (home && fs::path(home).is_absolute())
        return fs::path(home) / ".config" / "autostart";
    return std::nullopt;
}

XdgLoginItems XdgLoginItems::forThisProcess() {
    std::error_code error;
    // If the link cannot be read, the program path is empty, and registerLoginItem then refuses it
    // as not absolute.
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return XdgLoginItems(autostartDirectoryFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")),
                         error ? fs::path() : self);
}

std::optional<std::string> XdgLoginItems::desktopEntry(const fs::path& program) {
    const std::string path = program.string();
    // A line break would end the Exec line and start a new key, so such paths are rejected.
    if (path.find_first_of("\n\r") != std::string::npos)
        return std::nullopt;
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quillet\n"
           "Exec=" +
           execArgument(path) +
           "\n"
           "Icon=quillet\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::optional<fs::path> XdgLoginItems::entryPath() const {
    if (!directory)
        return std::nullopt;
    return *directory / entryName;
}

// No directory gives notFound; a missing or unreadable file gives notRegistered.
LoginItemStatus XdgLoginItems::status() const {
    const auto entry = entryPath();
    if (!entry)
        return LoginItemStatus::notFound;
    std::ifstream file(*entry);
    if (!file)
        return LoginItemStatus::notRegistered;
    // An entry the desktop's own settings switched off stays in place, hidden or disabled.
    std::string line;
    // Every line is scanned, whatever its group, and spaces around key and value are ignored, so
    // "Hidden = true" counts.
    while (std::getline(file, line)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = trimmedEntryPart(line.substr(0, equals));
        const std::string value = trimmedEntryPart(line.substr(equals + 1));
        if ((key == "Hidden" && value == "true") ||
            (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return LoginItemStatus::requiresApproval;
    }
    return LoginItemStatus::enabled;
}

Status XdgLoginItems::registerLoginItem() {
    const auto entry = entryPath();
    // The checks run in order: known directory, absolute program, writable text. No folder is
    // created until all of them pass.
    if (!entry)
        return fail(ErrorCode::unavailable, "No home folder is known for the autostart entry.");
    if (!program.is_absolute())
        return fail(ErrorCode::unavailable, "The path of the running program is not known.");
    const auto content = desktopEntry(program);
    if (!content)
        return fail(ErrorCode::invalidData,
                    "The program's path cannot be written in an autostart entry.");

    std::error_code error;
    // An existing directory is not an error; only a failure to create a missing one is reported.
    fs::create_directories(*directory, error);
    if (error)
        return fail(ErrorCode::io,
                    "Cannot create " + directory->string() + ": " + error.message() + ".");

    // The message names the directory when the temporary file could not be created there, and the
    // entry itself otherwise.
    if (auto replaced = replaceFileContent(*entry, *content, 0644); !replaced) {
        const FileReplacementFailure& failure = replaced.error();
        return fail(ErrorCode::io,
                    failure.creatingTemporary
                        ? "Cannot write in " + directory->string() + ": " + failure.reason + "."
                        : "Cannot write " + entry->string() + ": " + failure.reason + ".");
    }
    return {};
}

Status XdgLoginItems::unregisterLoginItem() {
    const auto entry = entryPath();
    if (!entry)
        return fail(ErrorCode::unavailable, "No home folder is known for the autostart entry.");
    // ENOENT counts as success, so removing an entry that is already gone succeeds.
    if (::unlink(entry->c_str()) != 0 && errno != ENOENT)
        return fail(ErrorCode::io,
                    "Cannot remove " + entry->string() + ": " + errnoText(errno) + ".");
    return {};
}

} // namespace quillet
