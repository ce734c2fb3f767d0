/*
 * Carries out `quillet shortcuts` over ShortcutPreferences: run picks list, set, clear or restore.
 * Each change passes the notification center on, so stored keys are announced. offNote adds a line
 * when a stored shortcut is off, but only where a status function was given. Reasons come from the
 * catalog through localize, while command names and keycaps are printed raw.
 */
#include "core/cli/ShortcutsCommand.h"

#include "core/cli/TextColumns.h"
#include "core/shortcuts/ShortcutKeyText.h"
#include "core/shortcuts/ShortcutPreferences.h"
#include "core/shortcuts/ShortcutStatusMessage.h"

#include <algorithm>
#include <cstddef>

namespace quillet {

namespace {

std::string capsText(const ShortcutBinding& binding) {
    std::string text;
    for (const std::string& cap : binding.keycaps())
        text += (text.empty() ? "" : "+") + cap;
    return text;
}

CommandReply failure(const std::string& text) {
    return CommandReply{.status = ExitStatus::failure, .message = "quillet: " + text + "\n"};
}

} // namespace

ShortcutsCommand::ShortcutsCommand(NotificationCenter& notificationCenter, Localize localizer,
                                   StatusOf status)
    : center(notificationCenter), localize(std::move(localizer)), statusOf(std::move(status)) {}

CommandReply ShortcutsCommand::run(const ShortcutsRequest& request) const {
    switch (request.verb) {
    case ShortcutsVerb::list:
        return list();
    case ShortcutsVerb::set:
        return set(request.command, request.keys);
    case ShortcutsVerb::clear:
        ShortcutPreferences::clear(request.command, center);
        // Clearing has nothing to report, so the reply is the default one.
        return {};
    case ShortcutsVerb::restore:
        return restore(request.command);
    }
    return {};
}

CommandReply ShortcutsCommand::list() const {
    struct Row {
        std::string name, caps, status;
    };
    std::vector<Row> rows;
    std::size_t nameWidth = 0;
    std::size_t capsWidth = 0;
    for (const ShortcutCommand command : allShortcutCommands) {
        const auto binding = ShortcutPreferences::binding(command);
        // A command with no binding shows "-" in the keys column.
        Row row{std::string(rawValue(command)), binding ? capsText(*binding) : "-", ""};
        // Without a status function the status column stays empty, and the trim below removes the
        // padding this leaves.
        if (statusOf)
            row.status = localize(shortcutStatusMessage(statusOf(command)));
        nameWidth = std::max(nameWidth, textWidth(row.name));
        capsWidth = std::max(capsWidth, textWidth(row.caps));
        rows.push_back(std::move(row));
    }
    CommandReply reply;
    for (const Row& row : rows) {
        std::string line = paddedColumn(row.name, nameWidth, 2) +
                           paddedColumn(row.caps, capsWidth, 2) + row.status;
        // The padding after the last filled column would leave trailing spaces; cutting after the
        // last non-space character drops them.
        line.erase(line.find_last_not_of(' ') + 1);
        reply.output += line + "\n";
    }
    return reply;
}

CommandReply ShortcutsCommand::set(ShortcutCommand command, const std::string& keys) const {
    using Reason = ShortcutKeyTextError::Reason;
    const auto binding = parseShortcutKeyText(keys, command, localize(message("空格")));
    if (!binding) {
        switch (binding.error().reason) {
        case Reason::needsModifier:
        case Reason::modifierOnlyNotAccepted:
            return failure(localize(message("需要组合键")) + ": " + keys);
        case Reason::functionKeyWithKey:
            return failure(localize(message("fn 请单独录入，组合键不支持 fn")) + ": " + keys);
        case Reason::unknownName:
            break;
        }
        // The command line checks every name before a request gets here.
        return CommandReply{.status = ExitStatus::usage,
                            .message = "quillet: \"" + keys + "\" is not a shortcut\n"};
    }
    // When assign refuses, the command that already holds the keys is named along with the keys if
    // there is one; otherwise the failure is generic.
    if (!ShortcutPreferences::assign(*binding, command, center)) {
        if (const auto other = ShortcutPreferences::conflictingCommand(*binding, command))
            return failure(localize(message("与其他快捷键重复")) + ": " +
                           std::string(rawValue(*other)) + " (" + capsText(*binding) + ")");
        return failure("the shortcut could not be stored");
    }
    // Success can still carry a message: offNote says why a stored shortcut is off.
    return CommandReply{.message = offNote(command)};
}

CommandReply ShortcutsCommand::restore(ShortcutCommand command) const {
    // restore yields another command when the restored default keys are also that command's; both
    // are then named, with the default keys.
    const auto other = ShortcutPreferences::restore(command, center);
    if (!other)
        return CommandReply{.message = offNote(command)};
    // Both have the same keys now and only the earlier in the list gets them: said even
    // where no statuses are known, then which of the two is off.
    return CommandReply{
        .message = "quillet: " + localize(message("与其他快捷键重复")) + ": " +
                   std::string(rawValue(command)) + ", " + std::string(rawValue(*other)) + " (" +
                   capsText(defaultBinding(command)) + ")\n" + offNote(command) + offNote(*other)};
}

std::string ShortcutsCommand::offNote(ShortcutCommand command) const {
    if (!statusOf)
        return {};
    const ShortcutStatus status = statusOf(command);
    const auto binding = ShortcutPreferences::binding(command);
    // No note is written for a working shortcut, or for one with no keys stored, since there are
    // no caps to show.
    if (status == ShortcutStatus::active || !binding)
        return {};
    return "quillet: " + std::string(rawValue(command)) + " (" + capsText(*binding) +
           "): " + localize(shortcutStatusMessage(status)) + "\n";
}

} // namespace quillet
