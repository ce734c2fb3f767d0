// Permissions over the fake desktop's permission gaps.
#pragma once

#include "platform/Permissions.h"
#include "platform/fake/FakeDesktop.h"

namespace quillet {

// Every query is recorded first. A permission counts as granted exactly when the desktop reports
// no gaps for it.
class FakePermissions final : public Permissions {
public:
    explicit FakePermissions(FakeDesktop& desktop) : desktop(desktop) {}

    bool screenCaptureGranted() const override {
        desktop.record("permissions.screenCaptureGranted");
        return desktop.screenCaptureGaps().empty();
    }
    // The answer is the gap list read after the request, not the request itself. With granting on
    // request turned off, it keeps returning false while gaps remain.
    bool requestScreenCapture() override {
        desktop.record("permissions.requestScreenCapture");
        if (desktop.grantsOnRequest())
            desktop.grantScreenCapture();
        return desktop.screenCaptureGaps().empty();
    }
    bool accessibilityGranted() const override {
        desktop.record("permissions.accessibilityGranted");
        return desktop.accessibilityGaps().empty();
    }
    // Returns nothing, so the outcome is only visible through accessibilityGranted or
    // accessibilityGaps.
    void requestAccessibility() override {
        desktop.record("permissions.requestAccessibility");
        if (desktop.grantsOnRequest())
            desktop.grantAccessibility();
    }
    bool isWaylandSession() const override {
        desktop.record("permissions.isWaylandSession");
        return desktop.isWaylandSession();
    }
    std::vector<PermissionGap> screenCaptureGaps() const override {
        desktop.record("permissions.screenCaptureGaps");
        return desktop.screenCaptureGaps();
    }
    std::vector<PermissionGap> accessibilityGaps() const override {
        desktop.record("permissions.accessibilityGaps");
        return desktop.accessibilityGaps();
    }

private:
    FakeDesktop& desktop;
};

} // namespace quillet
