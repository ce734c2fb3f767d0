/*
 * Saves the open mini windows as a list of pins and brings them back at the next start. The
 * registry's onChanged hook, an event filter on each panel and each mini window's onValuesChanged
 * all lead to changed(), which arms a single-shot timer; saveNow() then builds the list from the
 * registry through currentPins() and writes it only when it differs from the last list written.
 * Restoring loads the store, asks the serial worker for other programs' windows and their
 * identities, matches the saved rules with assignPins, and either pins the match or shows a
 * waiting panel. Waiting panels keep a window-list subscription and rescan, throttled by a
 * cooldown timer, until matched; the started, stopped, restoring and scanning flags gate every
 * path.
 */
#include "app/pinmemory/PinMemoryController.h"

#include "app/catalog/SerialWorker.h"
#include "app/miniwindow/FloatingWindowController.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "app/miniwindow/ToolbarMenus.h"
#include "app/pinmemory/WaitingPinController.h"
#include "app/pinning/PinServices.h"
#include "app/registry/MiniWindowRegistry.h"
#include "core/geometry/CoordinateSpaces.h"
#include "core/pinmemory/PinAssignment.h"
#include "core/placement/MiniWindowPlacement.h"
#include "core/placement/MiniWindowSizing.h"
#include "core/preferences/VindlePreferences.h"
#include "platform/PinsStateStore.h"
#include "platform/Platform.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"

#include <QEvent>
#include <QIcon>
#include <QPointer>

#include <algorithm>
#include <cstdio>

namespace quillet {

namespace {

// Position of the screen with this id, or nothing when no screen has it; currentPins saves that
// position as the fallback screenIndex.
std::optional<std::size_t> screenIndexOf(const std::vector<Screen>& screens, DisplayId id) {
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i].id == id)
            return i;
    return std::nullopt;
}

// The name a waiting pin shows for its application.
QString applicationNameOf(const PinIdentityRule& rule) {
    // First non-empty of class name, desktop file id, instance name and title, in that order; "?"
    // only when all four are empty.
    for (const std::string* name : {&rule.window.className, &rule.window.desktopFileId,
                                    &rule.window.instanceName, &rule.window.title})
        if (!name->empty())
            return QString::fromStdString(*name);
    return QStringLiteral("?");
}

// The application's icon from the icon theme, found by the names the window gave.
QIcon applicationIconOf(const PinIdentityRule& rule) {
    // Desktop file id, then instance name, then class name; each non-empty one is tried as given
    // and then lowercased before the next is tried, and the generic executable icon is used when
    // none is in the theme.
    for (const std::string& name :
         {rule.window.desktopFileId, rule.window.instanceName, rule.window.className}) {
        if (name.empty())
            continue;
        const QString themed = QString::fromStdString(name);
        if (QIcon::hasThemeIcon(themed))
            return QIcon::fromTheme(themed);
        if (QIcon::hasThemeIcon(themed.toLower()))
            return QIcon::fromTheme(themed.toLower());
    }
    return QIcon::fromTheme(QStringLiteral("application-x-executable"));
}

// The registry key of a waiting pin: its identity, and its crop for a region.
std::string identityKey(const SavedWindowSource& source) {
    const WindowIdentity& w = source.rule.window;
    // Newline separators keep fields apart, so ("ab","c") and ("a","bc") give different keys.
    std::string key = w.desktopFileId + '\n' + w.instanceName + '\n' + w.className + '\n' + w.role +
                      '\n' + w.title;
    // The crop goes in as x,y,width,height, so two region pins of one window with different crops
    // get different keys; equal identity and crop still give equal keys, which addWaiting numbers
    // apart.
    if (source.crop)
        key += '\n' + std::to_string(source.crop->x) + ',' + std::to_string(source.crop->y) + ',' +
               std::to_string(source.crop->width) + ',' + std::to_string(source.crop->height);
    return key;
}

} // namespace

PinMemoryController::PinMemoryController(PinServices& services, MiniWindowRegistry& registry,
                                         PinsStateStore& store, SerialWorker& lookups,
                                         QObject* parent)
    : QObject(parent), services(services), registry(registry), store(store), lookups(lookups) {
    // One write comes saveDelay (500 ms) after the first change of a burst, because saveSoon never
    // restarts a running timer.
    saveTimer.setSingleShot(true);
    saveTimer.setInterval(saveDelay);
    connect(&saveTimer, &QTimer::timeout, this, [this] { saveNow(); });
    rescanCooldown.setSingleShot(true);
    rescanCooldown.setInterval(rescanInterval);
    // When the cooldown ends, a rescan runs only if a window-list change arrived during it.
    connect(&rescanCooldown, &QTimer::timeout, this, [this] {
        if (rescanWanted)
            rescan();
    });
}

PinMemoryController::~PinMemoryController() {
    // The hook captures this; after saveAndStop it is already cleared, otherwise it is cleared
    // here so the registry cannot call into a destroyed controller.
    if (!stopped)
        registry.onChanged = nullptr;
}

void PinMemoryController::start() {
    if (started)
        return;
    started = true;
    // The hook goes in before any restore and even when restoring is off, so pins made from now on
    // are saved.
    registry.onChanged = [this] { changed(); };
    if (!VindlePreferences::restorePinsAtStart()) {
        // Nothing comes back; what is pinned from now on is remembered as usual.
        return;
    }
    std::vector<SavedPin> saved = store.load();
    // Taking the loaded list as written means a restore that reproduces it exactly causes no
    // write.
    written = saved;
    if (saved.empty())
        return;
    // Blocks every save while the lookup runs and pins are being recreated; with an empty file it
    // stays false.
    restoring = true;
    // The callback owns the saved list; mutable lets it move the list on into restore.
    lookUpCandidates([this, saved = std::move(saved)](Candidates found) mutable {
        restore(std::move(saved), found);
    });
}

void PinMemoryController::lookUpCandidates(std::function<void(Candidates)> done) {
    Platform& platform = services.platform();
    WindowServer* server = platform.windowServer.get();
    if (!server) {
        // Without a window server the callback runs at once, with no candidates, so every saved
        // window pin waits.
        done({});
        return;
    }
    // Zero means the own process id is unknown; then only the panel ids below exclude this
    // program's windows.
    const ProcessId own = platform.workspace ? platform.workspace->ownProcessId() : 0;
    // The mini windows as they are now; no window of this program is ever a candidate.
    const std::vector<WindowId> panels = registry.panelWindows();
    // Tells windowListChanged a lookup is in flight, so no second one starts.
    scanning = true;
    lookups.submit(
        this,
        [server, own, panels] {
            Candidates found;
            auto windows = server->shareableWindows(false);
            if (!windows) {
                std::fprintf(stderr, "quillet: the remembered pins cannot look for windows: %s\n",
                             windows.error().description.c_str());
                // A failed window list gives empty candidates; the saved pins then wait rather
                // than fail.
                return found;
            }
            for (WindowRecord& window : *windows) {
                const bool ours = (own != 0 && window.owningApplication &&
                                   window.owningApplication->pid == own) ||
                                  std::ranges::find(panels, window.id) != panels.end();
                if (!ours)
                    found.windows.push_back(std::move(window));
            }
            std::vector<WindowId> ids;
            for (const WindowRecord& window : found.windows)
                ids.push_back(window.id);
            found.identities = server->windowIdentities(ids);
            // Pads or trims identities to one per window; a missing entry becomes empty and
            // pinCandidates treats it as a window that has gone.
            found.identities.resize(found.windows.size());
            return found;
        },
        [this, done = std::move(done)](Candidates found) {
            // Cleared even after a stop, but the result is delivered only while running.
            scanning = false;
            if (!stopped)
                done(std::move(found));
        });
}

// Builds the matching input: for each window that still has an identity, whether it already has a
// whole-window pin and the relative rects of the region pins over it. The windows vector points
// into `found`, so the result is valid only while `found` lives, and its order matches the
// candidates'.
PinMemoryController::PinCandidates
PinMemoryController::pinCandidates(const Candidates& found) const {
    PinCandidates result;
    for (std::size_t i = 0; i < found.windows.size(); ++i) {
        // A window gone since the list was read has no identity and is no candidate.
        if (!found.identities[i])
            continue;
        const WindowId id = found.windows[i].id;
        PinCandidate candidate{.identity = *found.identities[i],
                               .pinnedWhole = registry.windowPin(id) != nullptr,
                               .pinnedCrops = {}};
        for (const FloatingWindowController* pin : registry.regionPins())
            if (pin->region->sourceWindow && pin->region->sourceWindow->id == id &&
                pin->region->relativeRect)
                candidate.pinnedCrops.push_back(*pin->region->relativeRect);
        result.candidates.push_back(std::move(candidate));
        result.windows.push_back(&found.windows[i]);
    }
    return result;
}

void PinMemoryController::restore(std::vector<SavedPin> saved, const Candidates& found) {
    std::vector<PinRequest> requests;
    std::vector<std::size_t> requestPins;
    for (std::size_t i = 0; i < saved.size(); ++i) {
        // Window pins become requests; requestPins keeps each request's index into `saved`.
        // Display regions need no window and are pinned at once.
        if (const auto* source = std::get_if<SavedWindowSource>(&saved[i].source)) {
            requests.push_back({source->rule, source->crop});
            requestPins.push_back(i);
        } else {
            pinDisplayRegion(saved[i]);
        }
    }
    const PinCandidates candidates = pinCandidates(found);
    const auto assigned = assignPins(requests, candidates.candidates);
    for (std::size_t r = 0; r < requests.size(); ++r) {
        const SavedPin& pin = saved[requestPins[r]];
        // An assigned value is an index into candidates.windows.
        if (assigned[r]) {
            const WindowRecord& window = *candidates.windows[*assigned[r]];
            // The saved rule is kept for this window so currentPins can still save the pin if the
            // window cannot be read later.
            knownRules[window.id] = requests[r].rule;
            // A pin the platform cannot make falls through and waits instead.
            if (pinSaved(pin, window, frameOnScreen(pin.miniWindow.frame)))
                continue;
        }
        addWaiting(pin);
    }
    // Cleared before saveSoon, which would otherwise do nothing.
    restoring = false;
    // Only waiting pins need the window-list notices.
    if (!waiting.empty())
        watchWindowList();
    // The restored list is what is open now; writing it once settles a file that held pins
    // the reader dropped.
    saveSoon();
    if (onRestoreFinished)
        onRestoreFinished();
}

bool PinMemoryController::pinSaved(const SavedPin& saved, const WindowRecord& window,
                                   const Rect& frame) {
    // The services are moved into the new controller, so they are asked for afresh on each call.
    auto miniWindowServices = services.miniWindowServices();
    if (!miniWindowServices)
        return false;
    const auto& source = std::get<SavedWindowSource>(saved.source);
    MiniWindowRegistry::ControllerPtr made;
    if (source.crop) {
        const Rect& crop = *source.crop;
        const Rect& outer = window.frame;
        // The crop is a fraction of the window frame: window (100, 200, 800, 600) with crop (0.5,
        // 0, 0.5, 0.25) gives the rect (500, 200, 400, 150).
        ScreenRegion region{
            .displayID = 0,
            .rect = {outer.x + crop.x * outer.width, outer.y + crop.y * outer.height,
                     crop.width * outer.width, crop.height * outer.height},
            .sourceWindow = window,
            .relativeRect = crop,
        };
        Screens& screens = services.platform().screens ? *services.platform().screens
                                                       : miniWindowServices->screens;
        const auto all = screens.screens();
        std::vector<Rect> screenFrames;
        for (const Screen& screen : all)
            screenFrames.push_back(screen.frame);
        // The display is the screen holding the rect, else the main screen, else it stays 0.
        if (auto index = MiniWindowPlacement::screenIndexHolding(screenFrames, region.rect,
                                                                 screens.primaryMaxY()))
            region.displayID = all[*index].id;
        else if (auto main = screens.mainScreen())
            region.displayID = main->id;
        made.reset(new FloatingWindowController(std::move(*miniWindowServices), region));
    } else {
        made.reset(new FloatingWindowController(std::move(*miniWindowServices), window));
    }
    // Place and size come from the caller: the saved frame put on a screen at restore, or the
    // waiting panel's current frame at reattach.
    made->setPanelFrame(frame);
    made->menus().applyFrameRate(saved.miniWindow.frameRate);
    made->menus().applyOpacity(saved.miniWindow.opacity);
    if (coordinatePreview)
        coordinatePreview(*made);
    // A region pin is registered without a window id; a whole-window pin under its window's id.
    FloatingWindowController& controller = source.crop
                                               ? registry.addRegionPin(std::move(made))
                                               : registry.addWindowPin(window.id, std::move(made));
    // Shown without focus mode: the source stays as the user left it.
    controller.show();
    return true;
}

// Recreates a display-region pin from a rect saved relative to its screen's origin in
// window-server coordinates; returns false without screens or mini window services.
bool PinMemoryController::pinDisplayRegion(const SavedPin& saved) {
    const auto& display = std::get<SavedDisplayRegion>(saved.source);
    Platform& platform = services.platform();
    if (!platform.screens)
        return false;
    const auto screens = platform.screens->screens();
    if (screens.empty())
        return false;
    // By name, which stays when screens are added or reordered; else by index; else the
    // first screen.
    auto chosen = std::ranges::find_if(
        screens, [&](const Screen& screen) { return screen.name == display.screenName; });
    // An empty or unknown name falls back to the index; a negative or out-of-range index, such as
    // 2 with two screens, falls back to the first screen.
    if (display.screenName.empty() || chosen == screens.end())
        chosen = display.screenIndex >= 0 &&
                         static_cast<std::size_t>(display.screenIndex) < screens.size()
                     ? screens.begin() + display.screenIndex
                     : screens.begin();
    const double primaryMaxY = platform.screens->primaryMaxY();
    const Rect origin = windowServerRectFromScreen(chosen->frame, primaryMaxY);
    // Adding the origin makes the rect absolute: origin (1920, 0) and saved (100, 50, 640, 360)
    // give (2020, 50, 640, 360).
    ScreenRegion region{
        .displayID = chosen->id,
        .rect = {origin.x + display.rect.x, origin.y + display.rect.y, display.rect.width,
                 display.rect.height},
        .sourceWindow = std::nullopt,
        .relativeRect = std::nullopt,
    };
    auto miniWindowServices = services.miniWindowServices();
    if (!miniWindowServices)
        return false;
    MiniWindowRegistry::ControllerPtr made(
        new FloatingWindowController(std::move(*miniWindowServices), region));
    made->setPanelFrame(frameOnScreen(saved.miniWindow.frame));
    made->menus().applyFrameRate(saved.miniWindow.frameRate);
    made->menus().applyOpacity(saved.miniWindow.opacity);
    if (coordinatePreview)
        coordinatePreview(*made);
    registry.addRegionPin(std::move(made)).show();
    return true;
}

void PinMemoryController::addWaiting(const SavedPin& saved) {
    const auto& source = std::get<SavedWindowSource>(saved.source);
    Platform& platform = services.platform();
    // Without screens the pin neither shows nor waits.
    if (!platform.screens)
        return;
    const std::string base = identityKey(source);
    std::string key = base;
    // The first pin with a key keeps the bare key; an identical one becomes base#2, then base#3,
    // and so on.
    for (int copy = 2; registry.waitingPin(key); ++copy)
        key = base + '#' + std::to_string(copy);
    MiniWindowRegistry::WaitingPinPtr made(new WaitingPinController(
        *platform.screens, platform.floatingPanels.get(), applicationIconOf(source.rule),
        applicationNameOf(source.rule), frameOnScreen(saved.miniWindow.frame)));
    // Moving or resizing the waiting panel then reaches changed(), so its new frame is saved.
    made->panel().installEventFilter(this);
    waiting[key] = saved;
    registry.addWaitingPin(key, std::move(made)).show();
}

void PinMemoryController::watchWindowList() {
    WindowServer* server = services.platform().windowServer.get();
    // One subscription serves all waiting pins.
    if (windowListSubscription || !server)
        return;
    auto subscription = server->observeWindowListChanges([this] { windowListChanged(); });
    // On failure the waiting pins stay until closed; nothing retries the subscription here.
    if (!subscription) {
        std::fprintf(stderr, "quillet: pins waiting for their window will not see it open: %s\n",
                     subscription.error().description.c_str());
        return;
    }
    windowListSubscription = std::move(*subscription);
}

void PinMemoryController::windowListChanged() {
    // While restoring, restore itself places the pins, and with nothing waiting there is nothing
    // to find.
    if (stopped || restoring || waiting.empty())
        return;
    rescanWanted = true;
    // Otherwise the cooldown's end or the end of the scan in flight runs the wanted rescan.
    if (!rescanCooldown.isActive() && !scanning)
        rescan();
}

void PinMemoryController::rescan() {
    // Cleared first, so a change during this scan sets it again and triggers one more.
    rescanWanted = false;
    // No faster than once per interval, however often the list changes.
    rescanCooldown.start();
    lookUpCandidates([this](Candidates found) { reattach(found); });
}

void PinMemoryController::reattach(const Candidates& found) {
    // Keys and requests are copied out first because the loop below erases from and adds to
    // `waiting`.
    std::vector<std::string> keys;
    std::vector<PinRequest> requests;
    for (const auto& [key, saved] : waiting) {
        const auto& source = std::get<SavedWindowSource>(saved.source);
        keys.push_back(key);
        requests.push_back({source.rule, source.crop});
    }
    const PinCandidates candidates = pinCandidates(found);
    const auto assigned = assignPins(requests, candidates.candidates);
    for (std::size_t r = 0; r < keys.size(); ++r) {
        if (!assigned[r])
            continue;
        const auto entry = waiting.find(keys[r]);
        // The waiting panel may have been closed while the lookup ran.
        if (entry == waiting.end() || !registry.waitingPin(keys[r]))
            continue;
        // Copied before the erase invalidates the entry.
        const SavedPin saved = entry->second;
        waiting.erase(entry);
        const WindowRecord& window = *candidates.windows[*assigned[r]];
        // The live mini window takes the waiting one's place, wherever the user put it.
        MiniWindowRegistry::WaitingPinPtr replaced = registry.takeWaitingPin(keys[r]);
        // The frame is read before the panel closes, so the live mini window opens where the
        // waiting one was last put.
        const Rect frame = replaced->panelFrame();
        replaced->panel().removeEventFilter(this);
        replaced->close();
        knownRules[window.id] = requests[r].rule;
        // If the platform cannot pin, the pin waits again under a new panel at its saved frame.
        if (!pinSaved(saved, window, frame))
            addWaiting(saved);
    }
    // The subscription is dropped once nothing waits; otherwise changes that came in during the
    // scan get one more rescan if the cooldown is over.
    if (waiting.empty())
        windowListSubscription.reset();
    else if (rescanWanted && !rescanCooldown.isActive())
        rescan();
}

bool PinMemoryController::eventFilter(QObject* watched, QEvent* event) {
    // Watches both mini window panels and waiting panels; the event is passed on, never filtered
    // out.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        changed();
    return QObject::eventFilter(watched, event);
}

void PinMemoryController::changed() {
    // After saveAndStop no change is tracked, so the shutdown closes write nothing.
    if (stopped)
        return;
    // A mini window made elsewhere (the status menu, a shortcut, the command line) is
    // followed from its first change on.
    for (FloatingWindowController* controller : registry.all()) {
        controller->panel().installEventFilter(this);
        // Set only when empty, so a callback set elsewhere is not replaced.
        if (!controller->onValuesChanged)
            controller->onValuesChanged = [this] { changed(); };
    }
    // The waiting panels of closed pins are gone from the registry: forget them.
    std::erase_if(waiting, [this](const auto& entry) { return !registry.waitingPin(entry.first); });
    saveSoon();
}

void PinMemoryController::saveSoon() {
    // Restore runs its own saveSoon once restoring is cleared.
    if (stopped || restoring)
        return;
    if (!saveTimer.isActive())
        saveTimer.start();
}

void PinMemoryController::saveNow() {
    // A direct call also cancels a pending timed write.
    saveTimer.stop();
    if (stopped || restoring || !started)
        return;
    std::vector<SavedPin> pins = currentPins();
    // Identical lists are not written again.
    if (written && *written == pins)
        return;
    // On failure written keeps the old list, so the next change tries again.
    if (auto saved = store.save(pins); !saved) {
        std::fprintf(stderr, "quillet: the open pins could not be remembered: %s\n",
                     saved.error().description.c_str());
        return;
    }
    written = std::move(pins);
}

void PinMemoryController::saveAndStop() {
    if (stopped)
        return;
    // Without start there is no loaded list to replace, so nothing is written.
    if (started)
        saveNow();
    stopped = true;
    saveTimer.stop();
    rescanCooldown.stop();
    windowListSubscription.reset();
    // Clearing the hook here lets the destructor skip it.
    registry.onChanged = nullptr;
}

Status PinMemoryController::forget() {
    saveTimer.stop();
    // Closing them must not write them back.
    const bool wasStopped = std::exchange(stopped, true);
    for (const auto& [key, controller] : registry.waitingPins())
        controller->close();
    waiting.clear();
    windowListSubscription.reset();
    // The previous state comes back, so forget does not stop a running controller.
    stopped = wasStopped;
    // An empty list as written means that, with no mini windows open, the next save writes nothing
    // more.
    written = std::vector<SavedPin>{};
    return store.forget();
}

std::vector<SavedPin> PinMemoryController::currentPins() {
    Platform& platform = services.platform();
    const auto controllers = registry.all();
    // Titles change; the rule is read again, and the last one read serves a window that has
    // gone meanwhile.
    std::vector<WindowId> sources;
    for (const FloatingWindowController* controller : controllers)
        if (const auto& source = controller->sourceWindow())
            sources.push_back(source->id);
    // Rules are read again for every source window; one that can no longer be read keeps its last
    // rule.
    if (platform.windowServer && !sources.empty()) {
        const auto identities = platform.windowServer->windowIdentities(sources);
        for (std::size_t i = 0; i < sources.size() && i < identities.size(); ++i)
            if (identities[i])
                knownRules[sources[i]] = PinIdentityRule::from(*identities[i]);
    }
    // Rules of windows no longer pinned are dropped, so the map only holds current sources.
    std::erase_if(knownRules, [&](const auto& entry) {
        return std::ranges::find(sources, entry.first) == sources.end();
    });

    std::vector<SavedPin> pins;
    for (const FloatingWindowController* controller : controllers) {
        const Rect frame = controller->panelFrame();
        const SavedMiniWindow miniWindow{
            .frame = frame,
            .scale = frame.width / MiniWindowSizing::baseWidth,
            .frameRate = controller->currentFrameRate(),
            .opacity = controller->currentOpacity(),
        };
        if (const auto& source = controller->sourceWindow()) {
            const auto rule = knownRules.find(source->id);
            // A window pin with no rule ever read is left out of the list.
            if (rule == knownRules.end())
                continue;
            std::optional<Rect> crop;
            // A region pin saves its relative crop; a whole-window pin saves none.
            if (controller->region)
                crop = controller->region->relativeRect;
            pins.push_back({SavedWindowSource{rule->second, crop}, miniWindow});
            continue;
        }
        // Display regions need their screen; a region whose screen is gone is left out.
        if (!platform.screens)
            continue;
        const auto screens = platform.screens->screens();
        const auto index = screenIndexOf(screens, controller->region->displayID);
        if (!index)
            continue;
        const Rect origin =
            windowServerRectFromScreen(screens[*index].frame, platform.screens->primaryMaxY());
        const Rect& rect = controller->region->rect;
        // Saved relative to the screen's origin, the inverse of pinDisplayRegion: (2020, 50) on a
        // screen at (1920, 0) is saved as (100, 50).
        pins.push_back({SavedDisplayRegion{.screenName = screens[*index].name,
                                           .screenIndex = static_cast<int>(*index),
                                           .rect = {rect.x - origin.x, rect.y - origin.y,
                                                    rect.width, rect.height}},
                        miniWindow});
    }
    // A waiting pin is saved as it was loaded, only with its panel's current frame.
    for (const auto& [key, controller] : registry.waitingPins()) {
        const auto saved = waiting.find(key);
        if (saved == waiting.end())
            continue;
        SavedPin pin = saved->second;
        pin.miniWindow.frame = controller->panelFrame();
        pins.push_back(std::move(pin));
    }
    return pins;
}

// Keeps a frame that overlaps any screen; otherwise puts it in the corner of the first screen's
// visible frame with the largest x and y, shrunk to fit. Visible (0, 25, 1440, 875) and a 600x400
// frame give (840, 500, 600, 400). With no screens the frame is returned unchanged.
Rect PinMemoryController::frameOnScreen(const Rect& frame) const {
    Platform& platform = services.platform();
    if (!platform.screens)
        return frame;
    const auto screens = platform.screens->screens();
    std::vector<Rect> frames;
    for (const Screen& screen : screens)
        frames.push_back(screen.frame);
    if (MiniWindowPlacement::screenIndexOverlapping(frames, frame) || screens.empty())
        return frame;
    // Its screen is gone: the first screen's corner, at the size it had, kept inside.
    const Rect& visible = screens.front().visibleFrame;
    const double width = std::min(frame.width, visible.width);
    const double height = std::min(frame.height, visible.height);
    return {visible.x + visible.width - width, visible.y + visible.height - height, width, height};
}

std::vector<PinReportLine> PinMemoryController::listing() const {
    std::vector<PinReportLine> lines;
    for (const FloatingWindowController* controller : registry.all()) {
        const bool display = !controller->sourceWindow();
        lines.push_back({
            .state = controller->isCapturePaused() ? "paused" : "live",
            .kind = controller->target ? "window" : (display ? "display" : "region"),
            .application = controller->applicationName().toStdString(),
            .title = controller->sourceWindow() && controller->sourceWindow()->title
                         ? *controller->sourceWindow()->title
                         : std::string(),
        });
    }
    for (const auto& [key, controller] : registry.waitingPins()) {
        const auto saved = waiting.find(key);
        // A waiting panel with no saved pin behind it is not listed.
        if (saved == waiting.end())
            continue;
        const auto& source = std::get<SavedWindowSource>(saved->second.source);
        lines.push_back({
            .state = "waiting",
            .kind = source.crop ? "region" : "window",
            .application = applicationNameOf(source.rule).toStdString(),
            .title = source.rule.window.title,
        });
    }
    return lines;
}

} // namespace quillet
