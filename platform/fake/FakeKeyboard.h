// The fake desktop's keyboard: hot-key registrations (some combinations can be held by
// another client), key monitors, and key presses that tests make. A press of a registered
// combination fires its hot key and is seen by every key monitor, as on X11 where the
// monitor reads raw events beside the grab.
#pragma once

#include "core/common/Result.h"
#include "platform/HotKeys.h"
#include "platform/KeyMonitor.h"
#include "platform/fake/FakeObservers.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace quillet {

class FakeDesktop;

class FakeKeyboard {
public:
    explicit FakeKeyboard(FakeDesktop& desktop) : desktop(desktop) {}

    // Key events as a person makes them. A press whose key and modifiers (function ignored)
    // match a registered hot key fires it, once per press: auto-repeats fire nothing. A
    // release reports the release of every hot key pressed with that key.
    void pressKey(KeyCode keyCode, ModifierFlags modifiers, bool isRepeat = false);
    void releaseKey(KeyCode keyCode, ModifierFlags modifiers);
    // Modifiers alone going down or up; `modifiers` is the set held afterwards.
    void changeModifiers(ModifierFlags modifiers);

    // Another client holds this combination: registering it fails with permissionDenied.
    void refuseCombination(KeyCombination combination);
    // The other client let go of it.
    void allowCombination(KeyCombination combination);
    // The keyboard layout has no such key: registering a combination with it fails with
    // invalidData.
    void setKeyMissing(KeyCode keyCode, bool missing);
    // The keyboard changed: every kept registration is made again against what is refused
    // and missing now, then the registrations-changed handler runs.
    void changeKeyboard();
    void setMonitorAvailable(bool available);

    // The hot keys that are in effect (registered and not refused).
    std::map<HotKeyId, KeyCombination> registeredHotKeys() const;
    std::size_t monitorCount() const { return monitors.size(); }

    // Used by the fake HotKeys and KeyMonitor services.
    void setHandler(HotKeys::Handler handler);
    Status registerHotKey(HotKeyId id, KeyCombination combination);
    void unregisterHotKey(HotKeyId id);
    void unregisterAll();
    Status registrationStatus(HotKeyId id) const;
    void setRegistrationsChangedHandler(std::function<void()> handler);
    Result<std::unique_ptr<Subscription>>
    startMonitor(std::function<void(const KeyEvent&)> onEvent);

private:
    FakeDesktop& desktop;
    mutable std::mutex mutex;
    // Must hold `mutex`; the outcome of taking `combination` now.
    Status take(HotKeyId id, KeyCombination combination);

    HotKeys::Handler handler;
    std::function<void()> changedHandler;
    // Every kept registration with its latest outcome, and those in effect.
    std::map<HotKeyId, std::pair<KeyCombination, Status>> requested;
    std::map<HotKeyId, KeyCombination> registered;
    std::vector<KeyCombination> refused;
    std::set<KeyCode> missingKeys;
    std::set<HotKeyId> held;
    bool monitorAvailable = true;
    FakeObservers<const KeyEvent&> monitors;
};

} // namespace quillet
