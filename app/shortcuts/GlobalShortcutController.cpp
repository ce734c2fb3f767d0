/*
 * Runs the global shortcuts. start hooks the hot key service's press and registration callbacks
 * and the key monitor, registers every binding, and observes preference and recording changes,
 * each of which registers again. Key bindings become hot keys whose id is the command's index plus
 * one, while Escape and a modifier-only temporary hide arrive through handle. Both paths check the
 * recording state, and temporary hide always passes through deliverTemporaryHide, which drops
 * repeats. After each registration the per-command statuses are recomputed, and each distinct
 * problem line is logged once.
 */
#include "app/shortcuts/GlobalShortcutController.h"

#include "core/preferences/PreferenceNotifications.h"
#include "core/shortcuts/KeyModifiers.h"
#include "core/shortcuts/ShortcutPreferences.h"
#include "core/shortcuts/ShortcutRecordingState.h"

#include <cstdio>

namespace quillet {

namespace {

// Only these four modifiers go into the grab; fn bindings never reach it, and any other flag bits
// are dropped.
constexpr ModifierFlags hotKeyModifiers =
    modifier::shift | modifier::control | modifier::option | modifier::command;

HotKeyId hotKeyIdOf(ShortcutCommand command) {
    // Id 0 is never used: the first command gets 1, and handleHotKey rejects 0 and anything above
    // the command count.
    return static_cast<HotKeyId>(indexOf(command) + 1);
}

std::string capsText(const ShortcutBinding& binding) {
    // Joins the keycaps with plus signs, e.g. caps A, B, C give A+B+C.
    std::string text;
    for (const std::string& cap : binding.keycaps())
        text += (text.empty() ? "" : "+") + cap;
    return text;
}

} // namespace

GlobalShortcutController::GlobalShortcutController(HotKeys* hotKeys, KeyMonitor* keyMonitor,
                                                   ActionHandler onAction,
                                                   NotificationCenter& center, Logger log)
    : hotKeys(hotKeys), keyMonitor(keyMonitor), onAction(std::move(onAction)), center(center),
      log(std::move(log)) {
    // A null logger is replaced here, so log can be called without checks.
    if (!this->log)
        this->log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    statuses.fill(ShortcutStatus::notSet);
}

GlobalShortcutController::~GlobalShortcutController() {
    stop();
}

void GlobalShortcutController::start() {
    // A second start would hook the services twice, so it is a no-op.
    if (started)
        return;
    started = true;
    if (hotKeys) {
        // The callbacks capture this; stop clears them and the destructor calls stop, so they
        // cannot outlive the controller.
        hotKeys->setHandler([this](HotKeyId id, bool pressed) { handleHotKey(id, pressed); });
        hotKeys->setRegistrationsChangedHandler([this] { updateStatuses(); });
    }
    if (keyMonitor) {
        auto subscription = keyMonitor->start([this](const KeyEvent& event) { handle(event); });
        // A monitor that fails to start is logged once and left null, and statusOf then reports
        // modifier-only bindings unavailable.
        if (subscription)
            monitor = std::move(*subscription);
        else
            logOnce("quillet: modifier-only shortcuts and Escape are off: " +
                    subscription.error().description);
    }
    // Registered before the observers are added, so the first statuses already reflect the current
    // preferences.
    registerHotKeys();
    preferencesObserver = center.addObserver(PreferenceNotification::shortcutPreferencesDidChange,
                                             [this] { registerHotKeys(); });
    recordingObserver =
        center.addObserver(ShortcutRecordingState::didChange, [this] { recordingChanged(); });
}

void GlobalShortcutController::stop() {
    if (!started)
        return;
    started = false;
    monitor.reset();
    preferencesObserver.reset();
    recordingObserver.reset();
    if (hotKeys) {
        hotKeys->unregisterAll();
        hotKeys->setHandler({});
        hotKeys->setRegistrationsChangedHandler({});
    }
    functionKeyDown = false;
    statuses.fill(ShortcutStatus::notSet);
}

void GlobalShortcutController::registerHotKeys() {
    if (!hotKeys) {
        updateStatuses();
        return;
    }
    // Every grab is dropped first, so a changed or removed binding leaves no stale registration
    // behind.
    hotKeys->unregisterAll();
    // While recording, nothing is registered and the statuses stay as they were; recordingChanged
    // registers again when recording ends.
    if (ShortcutRecordingState::isRecording())
        return;
    // Both the duplicate table and the local taken table are rebuilt from scratch on every pass.
    keysTakenBy.fill(std::nullopt);
    std::array<std::optional<KeyCombination>, allShortcutCommands.size()> taken{};
    for (const ShortcutCommand command : allShortcutCommands) {
        const auto binding = ShortcutPreferences::binding(command);
        // Unset, modifier-only and fn bindings get no grab; statusOf reports them from the binding
        // alone.
        if (!binding || binding->isModifierOnly() || (binding->modifiersRaw & modifier::function))
            continue;
        const KeyCombination combination{
            *binding->keyCode, static_cast<ModifierFlags>(binding->modifiersRaw & hotKeyModifiers)};
        // Two commands with the same keys (a restored default can collide) would fight over
        // one grab; the first in the list keeps it and the other is reported.
        for (const ShortcutCommand earlier : allShortcutCommands) {
            if (earlier == command)
                break;
            if (taken[indexOf(earlier)] == combination) {
                keysTakenBy[indexOf(command)] = earlier;
                break;
            }
        }
        if (keysTakenBy[indexOf(command)])
            continue;
        taken[indexOf(command)] = combination;
        (void)hotKeys->registerHotKey(hotKeyIdOf(command), combination);
    }
    updateStatuses();
}

void GlobalShortcutController::recordingChanged() {
    // Nothing is delivered while recording, so the release of a temporary hide held now
    // would be lost and the mini windows would stay hidden until the next press: it is
    // delivered as recording begins.
    if (ShortcutRecordingState::isRecording())
        deliverTemporaryHide(false);
    // Leaving recording registers every binding again; entering it only unregisters them, because
    // registerHotKeys stops at the recording check.
    registerHotKeys();
}

void GlobalShortcutController::updateStatuses() {
    // While stopped or recording, the previous statuses are kept.
    if (!started || ShortcutRecordingState::isRecording())
        return;
    for (const ShortcutCommand command : allShortcutCommands) {
        const auto binding = ShortcutPreferences::binding(command);
        const ShortcutStatus status = statusOf(command, binding);
        statuses[indexOf(command)] = status;
        // Unset and working shortcuts are not logged.
        if (!binding || status == ShortcutStatus::active)
            continue;
        const std::string name(rawValue(command));
        const std::string off =
            "quillet: the " + name + " shortcut (" + capsText(*binding) + ") is off: ";
        switch (status) {
        case ShortcutStatus::heldByAnotherProgram:
        case ShortcutStatus::noKeyOnLayout:
        case ShortcutStatus::unavailable:
            // These three statuses share one message, chosen by which service the binding depends
            // on.
            if (binding->isModifierOnly()) {
                logOnce(off + "the key monitor is not running");
            } else if (hotKeys) {
                const Status registration = hotKeys->registrationStatus(hotKeyIdOf(command));
                // The error description is appended only when the registration failed; on success
                // the line ends after the colon.
                logOnce("quillet: failed to register " + name + " hotkey (" + capsText(*binding) +
                        "): " + (registration ? "" : registration.error().description));
            } else {
                logOnce(off + "global hot keys are not available");
            }
            break;
        case ShortcutStatus::needsFunctionKey:
            logOnce(off + "X11 programs never see the fn key" +
                    (command == ShortcutCommand::temporaryHide
                         ? "; give temporary hide other keys, for example ctrl+alt+shift"
                         : ""));
            break;
        case ShortcutStatus::usedByAnotherCommand:
            // keysTakenBy is always set here, since statusOf returns usedByAnotherCommand only
            // when it is.
            logOnce(off + std::string(rawValue(*keysTakenBy[indexOf(command)])) +
                    " has the same keys");
            break;
        case ShortcutStatus::modifierOnlyNotSupported:
            logOnce(off + "only temporary hide can be modifiers alone");
            break;
        case ShortcutStatus::active:
        case ShortcutStatus::notSet:
            break;
        }
    }
}

ShortcutStatus GlobalShortcutController::statusOf(ShortcutCommand command,
                                                  const std::optional<ShortcutBinding>& binding) {
    // Checks run from the binding alone towards the services: fn first, then modifier-only, then
    // duplicate, then the registration result. For example, a fn modifier-only binding reports
    // needsFunctionKey.
    if (!binding)
        return ShortcutStatus::notSet;
    if (binding->modifiersRaw & modifier::function)
        return ShortcutStatus::needsFunctionKey;
    if (binding->isModifierOnly()) {
        if (!acceptsModifierOnlyBinding(command))
            return ShortcutStatus::modifierOnlyNotSupported;
        return monitor ? ShortcutStatus::active : ShortcutStatus::unavailable;
    }
    if (keysTakenBy[indexOf(command)])
        return ShortcutStatus::usedByAnotherCommand;
    if (!hotKeys)
        return ShortcutStatus::unavailable;
    const Status registration = hotKeys->registrationStatus(hotKeyIdOf(command));
    if (registration)
        return ShortcutStatus::active;
    // permissionDenied and invalidData get their own statuses; every other error counts as
    // unavailable.
    switch (registration.error().code) {
    case ErrorCode::permissionDenied:
        return ShortcutStatus::heldByAnotherProgram;
    case ErrorCode::invalidData:
        return ShortcutStatus::noKeyOnLayout;
    default:
        return ShortcutStatus::unavailable;
    }
}

void GlobalShortcutController::handleHotKey(HotKeyId id, bool pressed) {
    // Ids come from hotKeyIdOf, so id minus one is the command's index; out-of-range ids are
    // ignored.
    if (ShortcutRecordingState::isRecording() || id == 0 || id > allShortcutCommands.size())
        return;
    const ShortcutCommand command = allShortcutCommands[id - 1];
    if (command == ShortcutCommand::temporaryHide) {
        deliverTemporaryHide(pressed);
        return;
    }
    // Other commands act on press only; releases are ignored.
    if (pressed)
        onAction(actionFor(command));
}

void GlobalShortcutController::handle(const KeyEvent& event) {
    if (ShortcutRecordingState::isRecording())
        return;
    // Escape acts on its first press only, with any modifiers held, and returns before temporary
    // hide is looked at.
    if (event.kind == KeyEvent::Kind::keyDown && event.keyCode == keycode::escape &&
        !event.isRepeat) {
        onAction(GlobalShortcutAction::dismissPreviews());
        return;
    }
    const auto binding = ShortcutPreferences::binding(ShortcutCommand::temporaryHide);
    if (!binding)
        return;
    // Masked to modifier::all so that other flag bits cannot break the exact comparison below.
    const ModifierFlags held = event.modifiers & modifier::all;
    switch (event.kind) {
    case KeyEvent::Kind::modifiersChanged:
        if (binding->isModifierOnly())
            deliverTemporaryHide((held & binding->modifiersRaw) == binding->modifiersRaw);
        break;
    case KeyEvent::Kind::keyDown:
        // A key binding needs exactly its modifiers and is ignored while already held, so
        // auto-repeat sends nothing more.
        if (binding->keyCode == event.keyCode && held == binding->modifiersRaw && !functionKeyDown)
            deliverTemporaryHide(true);
        break;
    case KeyEvent::Kind::keyUp:
        // Modifiers may already be up when the key is released.
        if (binding->keyCode == event.keyCode && functionKeyDown)
            deliverTemporaryHide(false);
        break;
    }
}

void GlobalShortcutController::deliverTemporaryHide(bool held) {
    // A value equal to the last one delivered is dropped, so a press reported by both the hot key
    // and the monitor gives one action.
    if (held == functionKeyDown)
        return;
    functionKeyDown = held;
    onAction(GlobalShortcutAction::temporaryHide(held));
}

void GlobalShortcutController::logOnce(const std::string& line) {
    // set::insert reports whether the line is new, so an identical line prints once per
    // controller, while a changed line prints again.
    if (logged.insert(line).second)
        log(line);
}

} // namespace quillet
