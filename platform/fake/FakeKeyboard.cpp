/*
 * Implements the fake keyboard. Test-made presses, releases and modifier changes reach every key
 * monitor and fire matching hot keys, while registrations are checked against refused combinations
 * and missing keys. Each registration is kept in `requested` with its latest outcome; only
 * successful ones are in `registered`. `held` holds hot keys whose press fired and whose release
 * has not. One mutex guards all of this, but handlers and monitor callbacks are copied or
 * snapshotted under it and called after it is released, so they may call back into the keyboard.
 */
#include "platform/fake/FakeKeyboard.h"

#include "platform/fake/FakeDesktop.h"

#include "platform/fake/CallText.h"
#include <algorithm>

namespace quillet {

namespace {

// Function is left out of the comparison. registerHotKey rejects it, so a press made with function
// held still matches.
constexpr ModifierFlags hotKeyModifiers = modifier::all & ~modifier::function;

} // namespace

void FakeKeyboard::pressKey(KeyCode keyCode, ModifierFlags modifiers, bool isRepeat) {
    std::vector<HotKeyId> fired;
    HotKeys::Handler current;
    {
        std::lock_guard lock(mutex);
        if (!isRepeat) {
            for (const auto& [id, combination] : registered) {
                // The insert succeeds only once per hot key until its release, so a second press
                // without a release fires nothing.
                if (combination.keyCode == keyCode &&
                    combination.modifiers == (modifiers & hotKeyModifiers) &&
                    held.insert(id).second)
                    fired.push_back(id);
            }
        }
        current = handler;
    }
    // Monitors see every press, repeats included, before any hot-key handler runs.
    monitors.notify(KeyEvent{KeyEvent::Kind::keyDown, keyCode, modifiers, isRepeat});
    if (current)
        for (HotKeyId id : fired)
            current(id, true);
}

void FakeKeyboard::releaseKey(KeyCode keyCode, ModifierFlags modifiers) {
    std::vector<HotKeyId> released;
    HotKeys::Handler current;
    {
        std::lock_guard lock(mutex);
        for (auto it = held.begin(); it != held.end();) {
            auto combination = registered.find(*it);
            // A held id that is no longer registered is dropped without a callback. One registered
            // with this key is released even if the modifiers changed since the press.
            if (combination == registered.end() || combination->second.keyCode == keyCode) {
                if (combination != registered.end())
                    released.push_back(*it);
                it = held.erase(it);
            } else {
                ++it;
            }
        }
        current = handler;
    }
    monitors.notify(KeyEvent{KeyEvent::Kind::keyUp, keyCode, modifiers, false});
    if (current)
        for (HotKeyId id : released)
            current(id, false);
}

void FakeKeyboard::changeModifiers(ModifierFlags modifiers) {
    monitors.notify(KeyEvent{KeyEvent::Kind::modifiersChanged, 0, modifiers, false});
}

void FakeKeyboard::refuseCombination(KeyCombination combination) {
    std::lock_guard lock(mutex);
    refused.push_back(combination);
}

void FakeKeyboard::allowCombination(KeyCombination combination) {
    std::lock_guard lock(mutex);
    std::erase(refused, combination);
}

void FakeKeyboard::setKeyMissing(KeyCode keyCode, bool missing) {
    std::lock_guard lock(mutex);
    if (missing)
        missingKeys.insert(keyCode);
    else
        missingKeys.erase(keyCode);
}

void FakeKeyboard::changeKeyboard() {
    std::function<void()> current;
    {
        std::lock_guard lock(mutex);
        // Held keys are forgotten without release callbacks. Each kept registration is retried, so
        // a combination refused earlier can come into effect now.
        held.clear();
        for (auto& [id, entry] : requested)
            entry.second = take(id, entry.first);
        current = changedHandler;
    }
    if (current)
        current();
}

void FakeKeyboard::setMonitorAvailable(bool available) {
    std::lock_guard lock(mutex);
    monitorAvailable = available;
}

std::map<HotKeyId, KeyCombination> FakeKeyboard::registeredHotKeys() const {
    std::lock_guard lock(mutex);
    return registered;
}

void FakeKeyboard::setHandler(HotKeys::Handler newHandler) {
    std::lock_guard lock(mutex);
    handler = std::move(newHandler);
}

Status FakeKeyboard::registerHotKey(HotKeyId id, KeyCombination combination) {
    desktop.record(
        callText("hotKeys.register", id, combination.keyCode, Hex{combination.modifiers}));
    if (auto failure = desktop.injectedFailure(FakeCall::hotKeysRegister))
        return std::unexpected(*failure);
    if (combination.modifiers & modifier::function)
        return fail(ErrorCode::invalidData, "the function key cannot be part of a hot key");
    std::lock_guard lock(mutex);
    // A re-registered id loses its held state, so a release for the old press is not reported.
    held.erase(id);
    Status status = take(id, combination);
    // The outcome is kept even on failure, so registrationStatus reports it and changeKeyboard
    // retries it.
    requested.insert_or_assign(id, std::pair{combination, status});
    return status;
}

Status FakeKeyboard::take(HotKeyId id, KeyCombination combination) {
    // Erased first, so a failed take leaves the id out of effect instead of on its old
    // combination.
    registered.erase(id);
    if (std::ranges::find(refused, combination) != refused.end())
        return fail(ErrorCode::permissionDenied, "another program already uses this shortcut");
    if (missingKeys.contains(combination.keyCode))
        return fail(ErrorCode::invalidData, "the keyboard layout has no such key");
    registered.insert_or_assign(id, combination);
    return {};
}

Status FakeKeyboard::registrationStatus(HotKeyId id) const {
    std::lock_guard lock(mutex);
    const auto found = requested.find(id);
    if (found == requested.end())
        return fail(ErrorCode::notFound, "no such hot key");
    return found->second.second;
}

void FakeKeyboard::setRegistrationsChangedHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex);
    changedHandler = std::move(handler);
}

void FakeKeyboard::unregisterHotKey(HotKeyId id) {
    desktop.record(callText("hotKeys.unregister", id));
    std::lock_guard lock(mutex);
    requested.erase(id);
    registered.erase(id);
    held.erase(id);
}

void FakeKeyboard::unregisterAll() {
    desktop.record("hotKeys.unregisterAll");
    std::lock_guard lock(mutex);
    requested.clear();
    registered.clear();
    held.clear();
}

Result<std::unique_ptr<Subscription>>
FakeKeyboard::startMonitor(std::function<void(const KeyEvent&)> onEvent) {
    desktop.record("keyMonitor.start");
    if (auto failure = desktop.injectedFailure(FakeCall::keyMonitorStart))
        return std::unexpected(*failure);
    {
        std::lock_guard lock(mutex);
        // The lock is dropped before adding, since the monitor list takes its own lock.
        if (!monitorAvailable)
            return fail(ErrorCode::unavailable, "the X server does not report raw key events");
    }
    return monitors.add(std::move(onEvent));
}

} // namespace quillet
