#include "app/pinning/PinController.h"

#include "app/localization/L10n.h"
#include "app/miniwindow/FloatingWindowController.h"
#include "app/pinning/PinServices.h"
#include "app/regionselection/RegionSelectionController.h"
#include "app/registry/MiniWindowRegistry.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <charconv>
#include <cstdio>
#include <iterator>
#include <string>

namespace quillet {

namespace {

// How xwininfo and xdotool's users write window ids.
std::string hexadecimal(WindowId id) {
    char digits[16];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), id, 16).ptr;
    return "0x" + std::string(std::begin(digits), end);
}

} // namespace

PinController::PinController(PinServices& services, MiniWindowRegistry& registry,
                             RegionSelectionController* regionSelection, QObject* parent)
    : QObject(parent), services(services), registry(registry), regionSelection(regionSelection) {}

bool PinController::pin(const WindowRecord& window) {
    FloatingWindowController* controller = registry.windowPin(window.id);
    if (!controller) {
        auto miniWindowServices = services.miniWindowServices();
        if (!miniWindowServices) {
            beep();
            return false;
        }
        MiniWindowRegistry::ControllerPtr made(
            new FloatingWindowController(std::move(*miniWindowServices), window));
        made->place(registry.panelFrames());
        if (coordinatePreview)
            coordinatePreview(*made);
        controller = &registry.addWindowPin(window.id, std::move(made));
    }
    controller->show();
    controller->applyFocusModeIfNeeded();
    return true;
}

bool PinController::refusedWithoutCapture(const Completion& done) {
    if (services.screenCaptureGranted())
        return false;
    // The caller hears why before the help, which waits for the user.
    done(std::unexpected(captureRefusal()));
    showScreenCapturePermissionHelp();
    return true;
}

void PinController::pinWindow(WindowId windowID, Completion done) {
    if (!done)
        done = [](const Status&) {};
    if (refusedWithoutCapture(done))
        return;
    WindowCatalog* catalog = services.catalog();
    if (!catalog) {
        beep();
        done(std::unexpected(captureRefusal()));
        return;
    }
    catalog->window(
        windowID, this, [this, windowID, done](Result<std::optional<WindowRecord>> found) {
            if (!found) {
                std::fprintf(stderr, "quillet: the window could not be looked up: %s\n",
                             found.error().description.c_str());
                beep();
                // Our own window is refused by the lookup; its reason stands on its own.
                done(found.error().code == ErrorCode::permissionDenied
                         ? std::unexpected(found.error())
                         : fail(found.error().code,
                                "the window could not be looked up: " + found.error().description));
                return;
            }
            // Closed in the meantime, or no window the window manager shows: nothing to pin,
            // and inside the application nothing to say.
            if (!*found) {
                done(fail(ErrorCode::notFound,
                          "no managed window on screen has the id " + hexadecimal(windowID)));
                return;
            }
            if (!pin(**found)) {
                done(std::unexpected(captureRefusal()));
                return;
            }
            done({});
        });
}

void PinController::pinFrontmostWindow(Completion done) {
    if (!done)
        done = [](const Status&) {};
    // Before the locator: without capture the help says why, where a beep would not.
    if (refusedWithoutCapture(done))
        return;
    FrontmostWindowLocator* locator = services.frontmostLocator();
    if (!locator) {
        beep();
        done(std::unexpected(captureRefusal()));
        return;
    }
    const auto id = locator->windowID();
    if (!id) {
        beep();
        done(fail(ErrorCode::notFound, "there is no window in front to pin"));
        return;
    }
    pinWindow(*id, std::move(done));
}

void PinController::pinTriggeredWindow(WindowId windowID) {
    if (!services.screenCaptureGranted()) {
        showScreenCapturePermissionHelp();
        return;
    }
    pinWindow(windowID);
}

void PinController::selectScreenRegion() {
    if (!services.screenCaptureGranted()) {
        showScreenCapturePermissionHelp();
        return;
    }
    WindowCatalog* catalog = services.catalog();
    if (!catalog || !regionSelection) {
        beep();
        return;
    }
    // The selection may outlive this controller at shutdown; it then ends with no region.
    QPointer<PinController> self(this);
    regionSelection->begin(*catalog, [self](RegionSelectionOutcome outcome) {
        if (self)
            self->regionSelectionEnded(outcome);
    });
}

void PinController::regionSelectionEnded(const RegionSelectionOutcome& outcome) {
    using Ending = RegionSelectionOutcome::Ending;
    switch (outcome.ending) {
    case Ending::selected:
        pinRegion(*outcome.region);
        return;
    case Ending::cancelled:
        return;
    case Ending::nothingToSelect:
        beep();
        return;
    case Ending::inputUnavailable: {
        const QString why = outcome.message ? L10n::text(*outcome.message) : QString();
        // After the selection has unwound: the alert runs an event loop of its own.
        QTimer::singleShot(0, this, [this, why] {
            runAlert(AlertContent{
                .message = why, .informativeText = {}, .buttons = {L10n::text(message("关闭"))}});
        });
        return;
    }
    }
}

void PinController::pinRegion(const ScreenRegion& region) {
    auto miniWindowServices = services.miniWindowServices();
    if (!miniWindowServices) {
        beep();
        return;
    }
    MiniWindowRegistry::ControllerPtr made(
        new FloatingWindowController(std::move(*miniWindowServices), region));
    made->place(registry.panelFrames());
    if (coordinatePreview)
        coordinatePreview(*made);
    FloatingWindowController& controller = registry.addRegionPin(std::move(made));
    controller.show();
    controller.applyFocusModeIfNeeded();
}

QString PinController::screenCaptureGapExplanation() const {
    QStringList lines;
    for (const LocalizedMessage& text : services.whyWindowsCannotBePinned())
        lines << L10n::text(text);
    // The report names nothing when the platform refuses capture for a reason it does not
    // report (only a scripted test platform does): the general sentence then.
    if (lines.isEmpty())
        lines << L10n::text(message("这个桌面缺少捕获或列出窗口所需的功能，因此无法固定窗口。"));
    return lines.join(QLatin1Char('\n'));
}

Error PinController::captureRefusal() const {
    return Error{ErrorCode::unavailable, (L10n::text(message("Quillet 无法捕获窗口")) +
                                          QLatin1Char('\n') + screenCaptureGapExplanation())
                                             .toStdString()};
}

void PinController::showScreenCapturePermissionHelp() {
    const AlertContent help{
        .message = L10n::text(message("Quillet 无法捕获窗口")),
        .informativeText =
            L10n::text(message("这个桌面缺少捕获或列出窗口所需的功能，因此无法固定窗口。")),
        .buttons = {L10n::text(message("查看详情")), L10n::text(message("稍后"))},
    };
    if (runAlert(help) != 0)
        return;
    // There are no privacy settings to open here: say what the desktop is missing instead.
    runAlert(AlertContent{
        .message = L10n::text(message("Quillet 无法捕获窗口")),
        .informativeText = screenCaptureGapExplanation(),
        .buttons = {L10n::text(message("关闭"))},
    });
}

} // namespace quillet
