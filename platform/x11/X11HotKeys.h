// Hot keys on X11: one passive key grab on the root per registration, on a connection of
// our own, for every combination of CapsLock, NumLock and ScrollLock so a lock that is on
// changes nothing. Keys and modifiers come from the current keyboard map (see
// X11KeyboardMap); when the keyboard changes (MappingNotify, an XKB new keyboard or map
// change: setxkbmap, or merely another keyboard device typing) every registration is looked
// up again and its grab moved if its key moved. Detectable auto-repeat is on, and a key that
// is still down is never reported pressed again. A combination another client holds
// (BadAccess) is refused alone: its partial grabs are released, the others stay.
#pragma once

#include "platform/HotKeys.h"
#include "platform/x11/X11AccessibilityEvents.h"

#include <memory>
#include <string>

namespace quillet {

class XEventThread;

class X11HotKeys final : public HotKeys {
public:
    // unavailable when no X server answers or it has no usable XKB.
    static Result<std::unique_ptr<X11HotKeys>> create(const std::string& displayName,
                                                      PostToMainThread post);
    X11HotKeys(const X11HotKeys&) = delete;
    X11HotKeys& operator=(const X11HotKeys&) = delete;
    ~X11HotKeys() override;

    void setHandler(Handler handler) override;
    Status registerHotKey(HotKeyId id, KeyCombination combination) override;
    void unregisterHotKey(HotKeyId id) override;
    void unregisterAll() override;
    Status registrationStatus(HotKeyId id) const override;
    void setRegistrationsChangedHandler(std::function<void()> handler) override;

private:
    struct State;
    explicit X11HotKeys(std::shared_ptr<State> state);

    std::shared_ptr<State> state;
    std::unique_ptr<XEventThread> events;
};

} // namespace quillet
