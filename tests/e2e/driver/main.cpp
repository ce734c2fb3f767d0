// quillet_overlay_driver: runs one of Quillet's overlays on the real X server for the
// end-to-end tests, with the X11 platform, and prints what happens on stdout, one line each:
//
//   quillet_overlay_driver pin-button
//       "button 0xID" (the button's window), then "trigger 0xID" for each window pinned.
//   quillet_overlay_driver select-region
//       "overlay 0xID" once the overlay is up, then one of
//       "region display=N rect=X,Y,W,H relative=X,Y,W,H source=0xID",
//       "cancelled", "nothing", "refused MESSAGE"; it runs on until stopped.
//   quillet_overlay_driver locate-cursor
//       "ring 0xID", then "gone" when the ring has been taken away; then it exits.
//
// Whether a compositing manager runs comes from the platform's availability report, as it
// will in Quillet. The tests drive the overlays with xdotool, as a person would.
#include "app/catalog/SerialWorker.h"
#include "app/catalog/WindowCatalog.h"
#include "app/cursorlocator/CursorLocator.h"
#include "app/hovertrigger/HoverTriggerController.h"
#include "app/localization/L10n.h"
#include "app/regionselection/RegionSelectionController.h"
#include "platform/x11/X11Platform.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <string>

namespace {

using namespace quillet;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

std::string rect(const Rect& r) {
    char text[128];
    std::snprintf(text, sizeof text, "%g,%g,%g,%g", r.x, r.y, r.width, r.height);
    return text;
}

std::string describe(const RegionSelectionOutcome& outcome) {
    switch (outcome.ending) {
    case RegionSelectionOutcome::Ending::selected: {
        const ScreenRegion& region = *outcome.region;
        return "region display=" + std::to_string(region.displayID) + " rect=" + rect(region.rect) +
               " relative=" + rect(*region.relativeRect) +
               " source=" + hex(region.sourceWindow->id);
    }
    case RegionSelectionOutcome::Ending::cancelled:
        return "cancelled";
    case RegionSelectionOutcome::Ending::nothingToSelect:
        return "nothing";
    case RegionSelectionOutcome::Ending::inputUnavailable:
        return "refused " + L10n::text(*outcome.message).toStdString();
    }
    return "?";
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QApplication::arguments();
    const QString command = arguments.value(1);
    auto made = makeX11Platform();
    if (!made) {
        std::fprintf(stderr, "quillet_overlay_driver: %s\n", made.error().description.c_str());
        return 1;
    }
    Platform& platform = **made;
    // As the shell does: from the availability report, which follows a compositing manager
    // that starts or stops.
    const auto compositorRunning = [&platform] {
        return platform.availability->report().compositingManager;
    };
    if (!platform.overlayWindows || !platform.windowStack || !platform.windowServer ||
        !platform.screens) {
        std::fprintf(stderr, "quillet_overlay_driver: the platform lacks what overlays need\n");
        return 1;
    }
    Screens& screens = *platform.screens;
    SerialWorker worker;
    const OwnApplicationIdentity own{platform.workspace->ownProcessId(),
                                     WindowCatalog::ownBundleIdentifier};
    std::optional<WindowCatalog> catalog;
    if (platform.capture)
        catalog.emplace(*platform.windowServer, *platform.capture, worker, own);

    if (command == QStringLiteral("pin-button")) {
        HoverTriggerController controller(
            HoverTriggerServices{
                .screens = screens,
                .windowStack = *platform.windowStack,
                .overlayWindows = *platform.overlayWindows,
                .catalog = catalog ? &*catalog : nullptr,
                .permissions = platform.permissions.get(),
                .motionPreference = platform.motionPreference.get(),
                .own = own,
                .compositorRunning = compositorRunning,
            },
            [](WindowId id) { say("trigger " + hex(id)); });
        say("button " + hex(controller.panel().windowId()));
        controller.start();
        return QApplication::exec();
    }
    if (command == QStringLiteral("select-region")) {
        if (!catalog) {
            std::fprintf(stderr, "quillet_overlay_driver: capture is unavailable\n");
            return 1;
        }
        RegionSelectionController selection(RegionSelectionServices{
            screens, *platform.windowServer, *platform.overlayWindows, compositorRunning});
        // It keeps running afterwards, as Quillet does, so a test can see nothing is left.
        selection.begin(*catalog, [](RegionSelectionOutcome outcome) { say(describe(outcome)); });
        // The overlay comes up once the catalog has answered.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (selection.overlay()) {
                say("overlay " + hex(std::uint32_t(selection.overlay()->winId())));
                watch.stop();
            }
        });
        watch.start(10);
        return QApplication::exec();
    }
    if (command == QStringLiteral("locate-cursor")) {
        CursorLocator locator(CursorLocatorServices{
            screens, *platform.overlayWindows, platform.motionPreference.get(), compositorRunning});
        locator.show();
        if (locator.rings().empty()) {
            std::fprintf(stderr, "quillet_overlay_driver: the pointer could not be read\n");
            return 1;
        }
        say("ring " + hex(std::uint32_t(locator.rings().front()->winId())));
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (locator.rings().empty()) {
                say("gone");
                QApplication::exit(0);
            }
        });
        watch.start(10);
        return QApplication::exec();
    }
    std::fprintf(stderr, "usage: quillet_overlay_driver pin-button|select-region|locate-cursor\n");
    return 2;
}
