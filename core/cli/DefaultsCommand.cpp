/*
 * Carries out a parsed DefaultsRequest against the application's preference store and turns the
 * outcome into a CommandReply. run dispatches to read, write or remove. write checks language and
 * miniWindowPlacement values against their allowed choices and hands them to VindlePreferences,
 * while any other key goes straight to the store. After a write or a delete, notifications for the
 * shortcut, hover trigger, quiet reminder and placement keys are posted on the NotificationCenter
 * given to the constructor, and deleting the language calls onLanguageRemoved instead. describe
 * formats a value with its type in parentheses.
 */
#include "core/cli/DefaultsCommand.h"

#include "core/localization/AppLanguage.h"
#include "core/preferences/AppPreferencesDomain.h"
#include "core/preferences/PreferenceAccess.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/PreferenceNotifications.h"
#include "core/preferences/VindlePreferences.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <map>
#include <span>
#include <type_traits>
#include <vector>

namespace quillet {

namespace {

// Every key of a shortcut binding or its disabled flag starts with this.
constexpr std::string_view shortcutKeyPrefix = "shortcut.";

PreferenceStore& store() {
    return AppPreferencesDomain::defaults();
}

// Writes the text as a JSON string literal, with quotes and escapes. The replace handler
// substitutes U+FFFD for invalid UTF-8 instead of throwing, and ensure_ascii set to false keeps
// other non-ASCII characters as they are.
std::string quoted(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// to_chars with no format gives the shortest text that reads back to the same double: 0.1 gives
// "0.1" and 1e21 gives "1e+21". The 32 bytes exceed the longest such text.
std::string decimal(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// Two lowercase hex digits per byte between angle brackets: the bytes 0x0a 0xff give "<0aff>", and
// empty data gives "<>".
std::string hex(const PreferenceData& data) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text = "<";
    for (const std::uint8_t byte : data) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0f];
    }
    return text + ">";
}

// Standard output stays empty; the message gets the "quillet: " prefix and a closing newline.
CommandReply failed(int status, const std::string& description) {
    return CommandReply{.status = status, .message = "quillet: " + description + "\n"};
}

// A refused value is the user's to correct; anything else failed at run time.
CommandReply fromStatus(const Status& status) {
    // Success gives a default reply: status 0, with no output and no message.
    if (status)
        return {};
    return failed(status.error().code == ErrorCode::invalidData ? ExitStatus::usage
                                                                : ExitStatus::failure,
                  status.error().description);
}

std::string oneOf(std::span<const std::string_view> choices) {
    std::string text;
    for (const auto choice : choices)
        text += (text.empty() ? "" : ", ") + std::string(choice);
    return text;
}

// A stored value as `defaults read` shows it: marked unusable where the setting's reader takes
// nothing from it and its default applies.
std::string describeStored(const std::string& key, const PreferenceValue& value) {
    // describe always ends with ")", so the insertion lands inside the parentheses: "5 (int)"
    // becomes "5 (int, unusable)". Keys without a descriptor are never marked.
    std::string text = DefaultsCommand::describe(value);
    const PreferenceDescriptor* setting = PreferenceKey::find(key);
    if (setting && !PreferenceAccess::isUsable(*setting, value))
        text.insert(text.size() - 1, ", unusable");
    return text;
}

// An entry the store could not type, as it is stored.
std::string describeUntyped(const std::string& text) {
    return text + " (unusable)";
}

} // namespace

// onLanguageRemoved may be empty; remove checks it before calling it.
DefaultsCommand::DefaultsCommand(NotificationCenter& notificationCenter,
                                 std::function<void()> onLanguageRemoved)
    : center(notificationCenter), languageRemoved(std::move(onLanguageRemoved)) {}

// The final branch handles every alternative not matched above; hex takes a PreferenceData.
std::string DefaultsCommand::describe(const PreferenceValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                return std::string(v ? "true" : "false") + " (bool)";
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return std::to_string(v) + " (int)";
            else if constexpr (std::is_same_v<T, double>)
                return decimal(v) + " (float)";
            else if constexpr (std::is_same_v<T, std::string>)
                return quoted(v) + " (string)";
            else
                return hex(v) + " (data)";
        },
        value);
}

// Key and value are checked again here because a request does not have to come from
// parseCommandLine.
CommandReply DefaultsCommand::run(const DefaultsRequest& request) const {
    switch (request.verb) {
    case DefaultsVerb::read:
        return read(request.key);
    case DefaultsVerb::write:
        if (!request.key || !request.value)
            return failed(ExitStatus::usage, "defaults write needs a key and a value.");
        return write(*request.key, *request.value);
    case DefaultsVerb::remove:
        if (!request.key)
            return failed(ExitStatus::usage, "defaults delete needs a key.");
        return remove(*request.key);
    }
    // Reached only if verb holds a value outside the three enumerators.
    return failed(ExitStatus::usage, "Unknown defaults request.");
}

// Untyped entries are fetched once and used by both branches. A single key is looked up first as a
// typed value, then as an untyped entry, and finally as a known setting whose default is reported.
// A key that is not set gives exit status 1, not 2.
CommandReply DefaultsCommand::read(const std::optional<std::string>& key) const {
    const auto untyped = store().untypedEntries();
    if (key) {
        if (const auto value = store().object(*key))
            return CommandReply{.output = describeStored(*key, *value) + "\n"};
        if (const auto entry = untyped.find(*key); entry != untyped.end())
            return CommandReply{.output = describeUntyped(entry->second) + "\n"};
        if (const PreferenceDescriptor* setting = PreferenceKey::find(*key))
            return failed(ExitStatus::failure,
                          *key + " is not set; its default, " +
                              describe(PreferenceAccess::defaultValue(*setting)) + ", applies.");
        return failed(ExitStatus::failure, *key + " is not set.");
    }
    // Both kinds of entry, in one ascending byte order.
    std::map<std::string, std::string> lines;
    // emplace keeps the first entry for a name, so a key that is both typed and untyped is shown
    // with its typed description.
    for (const auto& name : store().keys())
        if (const auto value = store().object(name))
            lines.emplace(name, describeStored(name, *value));
    for (const auto& [name, text] : untyped)
        lines.emplace(name, describeUntyped(text));
    CommandReply reply;
    // Each line looks like "scale" = 1.5 (float), with the key quoted by the same JSON rules as
    // string values.
    for (const auto& [name, text] : lines)
        reply.output += quoted(name) + " = " + text + "\n";
    return reply;
}

CommandReply DefaultsCommand::write(const std::string& key, const PreferenceValue& value) const {
    const std::string* text = std::get_if<std::string>(&value);
    CommandReply reply;
    // Only a string can name a language; any other type becomes nullopt and the reply lists the
    // accepted raw values.
    if (key == PreferenceKey::language.key) {
        const auto language = text ? appLanguageFromRawValue(*text) : std::nullopt;
        if (!language) {
            std::vector<std::string_view> names;
            for (const auto choice : allAppLanguages)
                names.push_back(rawValue(choice));
            return failed(ExitStatus::usage, "language takes one of: " + oneOf(names) + ".");
        }
        reply = fromStatus(VindlePreferences::setLanguage(*language));
    } else if (key == PreferenceKey::miniWindowPlacement.key) {
        const auto& directions = VindlePreferences::placementDirections;
        // The value must be a string that equals one of placementDirections exactly, in the same
        // case.
        if (!text || std::ranges::find(directions, *text) == directions.end())
            return failed(ExitStatus::usage,
                          "miniWindowPlacement takes one of: " + oneOf(directions) + ".");
        reply = fromStatus(VindlePreferences::setMiniWindowPlacement(*text, center));
    } else {
        // A value the store refuses with invalidData becomes exit status 2, and any other failure
        // becomes 1.
        reply = fromStatus(store().set(key, value));
    }
    // A value that could not be saved is still in effect for this run, so the shortcut
    // controller must hear of it either way; a refused one changed nothing.
    if (key.starts_with(shortcutKeyPrefix) && reply.status != ExitStatus::usage)
        center.post(PreferenceNotification::shortcutPreferencesDidChange);
    // As with shortcuts, listeners are told even when the save failed, and are not told when the
    // value was refused.
    if (key == PreferenceKey::hoverTriggerEnabled.key && reply.status != ExitStatus::usage)
        center.post(PreferenceNotification::hoverTriggerEnabledDidChange);
    if (key == PreferenceKey::quietReminderEnabled.key && reply.status != ExitStatus::usage)
        center.post(PreferenceNotification::quietReminderEnabledDidChange);
    return reply;
}

CommandReply DefaultsCommand::remove(const std::string& key) const {
    // Both typed and untyped entries count as set, so an entry the store could not type can still
    // be deleted.
    if (!store().object(key) && !store().untypedEntries().contains(key))
        return failed(ExitStatus::failure, key + " is not set.");
    // Unlike write, the notifications below are posted whatever the removal's status.
    CommandReply reply = fromStatus(store().remove(key));
    if (key == PreferenceKey::language.key) {
        // Deleting the language is reported through the callback instead of a notification.
        if (languageRemoved)
            languageRemoved();
    } else if (key == PreferenceKey::miniWindowPlacement.key) {
        center.post(PreferenceNotification::miniWindowPlacementDidChange);
    } else if (key.starts_with(shortcutKeyPrefix)) {
        center.post(PreferenceNotification::shortcutPreferencesDidChange);
    } else if (key == PreferenceKey::hoverTriggerEnabled.key) {
        center.post(PreferenceNotification::hoverTriggerEnabledDidChange);
    } else if (key == PreferenceKey::quietReminderEnabled.key) {
        center.post(PreferenceNotification::quietReminderEnabledDidChange);
    }
    return reply;
}

} // namespace quillet
