// LoginItems over the fake desktop's login-item status.
#pragma once

#include "platform/LoginItems.h"
#include "platform/fake/FakeDesktop.h"

namespace quillet {

// Registering and unregistering set the desktop's login-item status directly, so status()
// afterwards reports enabled or notRegistered. An injected failure returns before the status
// changes.
class FakeLoginItems final : public LoginItems {
public:
    explicit FakeLoginItems(FakeDesktop& desktop) : desktop(desktop) {}

    LoginItemStatus status() const override {
        // Reads are recorded in the call log too, so tests can count them.
        desktop.record("loginItems.status");
        return desktop.loginItemStatus();
    }
    Status registerLoginItem() override {
        desktop.record("loginItems.register");
        if (auto failure = desktop.injectedFailure(FakeCall::loginItemsRegister))
            return std::unexpected(*failure);
        desktop.setLoginItemStatus(LoginItemStatus::enabled);
        return {};
    }
    Status unregisterLoginItem() override {
        desktop.record("loginItems.unregister");
        if (auto failure = desktop.injectedFailure(FakeCall::loginItemsUnregister))
            return std::unexpected(*failure);
        desktop.setLoginItemStatus(LoginItemStatus::notRegistered);
        return {};
    }

private:
    FakeDesktop& desktop;
};

} // namespace quillet
