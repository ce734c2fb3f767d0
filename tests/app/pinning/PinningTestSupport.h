// The registry of mini windows and the pin controller over the fake desktop, with the beep
// and the alerts recorded instead of played and shown.
#pragma once

#include "app/pinning/PinController.h"
#include "app/pinning/PinServices.h"
#include "app/registry/MiniWindowRegistry.h"
#include "core/availability/AvailabilityReport.h"
#include "tests/app/miniwindow/MiniWindowTestSupport.h"

#include <utility>
#include <vector>

namespace quillet {

class PinningFixture : public MiniWindowFixture {
protected:
    void SetUp() override {
        MiniWindowFixture::SetUp();
        pins.beep = [this] { ++beeps; };
        pins.runAlert = [this](const AlertContent& alert) {
            alerts.push_back(alert);
            return alertChoice;
        };
    }
    void TearDown() override {
        registry.closeAll();
        MiniWindowFixture::TearDown();
    }

    // A desktop where windows cannot be pinned: capture is refused, and the availability
    // report names `gaps` (every service made, none working that a gap takes away).
    void withoutCapture(std::vector<AvailabilityGap> gaps) {
        desktop.refuseScreenCapture();
        desktop.setAvailability(AvailabilityReport::of(
            {allPlatformServices.begin(), allPlatformServices.end()}, std::move(gaps), true));
    }

    static bool visible(const FloatingWindowController* controller) {
        return controller->panel().isVisible();
    }
    // A region of the window's frame, given as fractions of it.
    ScreenRegion regionOf(WindowId id, Rect relative) {
        const WindowRecord window = record(id);
        return {.displayID = 1,
                .rect = {window.frame.x + relative.x * window.frame.width,
                         window.frame.y + relative.y * window.frame.height,
                         relative.width * window.frame.width,
                         relative.height * window.frame.height},
                .sourceWindow = window,
                .relativeRect = relative};
    }

    MiniWindowRegistry registry;
    PinServices pinServices{platform, *platform.screens, worker,
                            [this] { return registry.panelWindows(); }};
    PinController pins{pinServices, registry};
    int beeps = 0;
    std::vector<AlertContent> alerts;
    int alertChoice = 1;
};

} // namespace quillet
