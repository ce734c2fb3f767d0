// HotKeys over the fake desktop's keyboard.
#pragma once

#include "platform/HotKeys.h"
#include "platform/fake/FakeDesktop.h"

namespace quillet {

// Every call forwards to the desktop's FakeKeyboard, so hot keys registered here are the ones that
// keyboard's pressKey fires.
class FakeHotKeys final : public HotKeys {
public:
    explicit FakeHotKeys(FakeDesktop& desktop) : desktop(desktop) {}

    // Replaces any earlier handler. The keyboard calls it after releasing its lock, so the handler
    // may call back into these methods.
    void setHandler(Handler handler) override { desktop.keyboard().setHandler(std::move(handler)); }
    Status registerHotKey(HotKeyId id, KeyCombination combination) override {
        return desktop.keyboard().registerHotKey(id, combination);
    }
    void unregisterHotKey(HotKeyId id) override { desktop.keyboard().unregisterHotKey(id); }
    void unregisterAll() override { desktop.keyboard().unregisterAll(); }
    // Returns the latest outcome kept for the id, which a later changeKeyboard can change. Gives
    // notFound for an id never registered or already unregistered.
    Status registrationStatus(HotKeyId id) const override {
        return desktop.keyboard().registrationStatus(id);
    }
    void setRegistrationsChangedHandler(std::function<void()> handler) override {
        desktop.keyboard().setRegistrationsChangedHandler(std::move(handler));
    }

private:
    FakeDesktop& desktop;
};

} // namespace quillet
