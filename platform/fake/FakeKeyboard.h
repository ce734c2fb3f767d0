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
    void setMonitorAvailable(bool available);

    std::map<HotKeyId, KeyCombination> registeredHotKeys() const;
    std::size_t monitorCount() const { return monitors.size(); }

    // Used by the fake HotKeys and KeyMonitor services.
    void setHandler(HotKeys::Handler handler);
    Status registerHotKey(HotKeyId id, KeyCombination combination);
    void unregisterHotKey(HotKeyId id);
    void unregisterAll();
    Result<std::unique_ptr<Subscription>>
    startMonitor(std::function<void(const KeyEvent&)> onEvent);

private:
    FakeDesktop& desktop;
    mutable std::mutex mutex;
    HotKeys::Handler handler;
    std::map<HotKeyId, KeyCombination> registered;
    std::vector<KeyCombination> refused;
    std::set<HotKeyId> held;
    bool monitorAvailable = true;
    FakeObservers<const KeyEvent&> monitors;
};

} // namespace quillet
