/*
 * Keeps the fake desktop's whole state behind one mutex: applications by pid, windows in a vector
 * ordered front to back, screens, permissions, settings, the call log and injected failures.
 * Mutators change state under the lock and release it before telling the capture hub or any
 * observer, so callbacks can call back in. Lookups return copies, never references into the stack.
 * A window's pictureVersion rises whenever its picture, colour or frame size changes, but not when
 * it only moves.
 */
#include "platform/fake/FakeDesktop.h"

#include "platform/fake/FakePictures.h"

#include <algorithm>
#include <cmath>

namespace quillet {

// The only initial screen; the pid and pointer defaults come from the member initialisers.
FakeDesktop::FakeDesktop() {
    screenList.push_back(Screen{1, Rect{0, 0, 1440, 900}, Rect{0, 0, 1440, 875}, 1.0, "Fake-1"});
}

FakeDesktop::~FakeDesktop() = default;

// A linear search by id that returns end() when the id is absent; callers hold the mutex.
std::vector<FakeWindow>::iterator FakeDesktop::findWindow(WindowId id) {
    return std::ranges::find(stack, id, &FakeWindow::id);
}

std::vector<FakeWindow>::const_iterator FakeDesktop::findWindow(WindowId id) const {
    return std::ranges::find(stack, id, &FakeWindow::id);
}

void FakeDesktop::bumpPicture(FakeWindow& window) {
    ++window.pictureVersion;
}

void FakeDesktop::launchApplication(FakeApplication application) {
    std::lock_guard lock(mutex);
    // Relaunching a pid replaces its record without notifying anyone.
    applications.insert_or_assign(application.pid, std::move(application));
}

void FakeDesktop::quitApplication(ProcessId pid) {
    // Ids are collected under the lock and destroyed after releasing it, because destroyWindow()
    // locks and notifies by itself. The application is erased only once its windows are gone, so
    // window observers still find it running. An unknown pid notifies nothing.
    std::vector<WindowId> owned;
    {
        std::lock_guard lock(mutex);
        if (!applications.contains(pid))
            return;
        for (const FakeWindow& w : stack)
            if (w.pid == pid)
                owned.push_back(w.id);
    }
    for (WindowId id : owned)
        destroyWindow(id);
    {
        std::lock_guard lock(mutex);
        applications.erase(pid);
    }
    processExited.notify(pid);
}

std::optional<FakeApplication> FakeDesktop::application(ProcessId pid) const {
    std::lock_guard lock(mutex);
    auto it = applications.find(pid);
    if (it == applications.end())
        return std::nullopt;
    return it->second;
}

bool FakeDesktop::isRunning(ProcessId pid) const {
    std::lock_guard lock(mutex);
    return applications.contains(pid);
}

ProcessId FakeDesktop::ownProcessId() const {
    std::lock_guard lock(mutex);
    return ownPid;
}

void FakeDesktop::setOwnProcessId(ProcessId pid) {
    std::lock_guard lock(mutex);
    ownPid = pid;
}

WindowId FakeDesktop::openWindow(FakeWindow window) {
    WindowId id = 0;
    {
        std::lock_guard lock(mutex);
        // A fresh id comes from nextWindowId, which is kept above every id seen: with the counter
        // at 0x1000000, opening an explicit 0x1000005 makes the next fresh id 0x1000006.
        if (window.id == 0)
            window.id = nextWindowId;
        nextWindowId = std::max(nextWindowId, window.id + 1);
        // Reopening an existing id replaces the old entry and moves it to the front, without a
        // destruction notice.
        if (findWindow(window.id) != stack.end())
            stack.erase(findWindow(window.id));
        id = window.id;
        // The window manager never focuses a window it does not see.
        const bool activates = window.isOnScreen() && !window.isOverrideRedirect;
        stack.insert(stack.begin(), std::move(window));
        // An off-screen or override-redirect window is still placed in front, but the active
        // window stays as it was.
        if (activates)
            active = id;
    }
    windowListChanged.notify();
    return id;
}

void FakeDesktop::setWindowFrame(WindowId id, const Rect& frame) {
    std::lock_guard lock(mutex);
    auto it = findWindow(id);
    if (it == stack.end())
        return;
    // Only a size change bumps the picture version; a move keeps it. No observer is notified.
    if (it->frame.size() != frame.size())
        bumpPicture(*it);
    it->frame = frame;
}

void FakeDesktop::moveWindow(WindowId id, Point topLeft) {
    // Reads the window, then sets the frame under a second lock; if the window vanished in
    // between, setWindowFrame does nothing.
    if (auto w = window(id))
        setWindowFrame(id, Rect::from(topLeft, w->frame.size()));
}

void FakeDesktop::resizeWindow(WindowId id, Size size) {
    if (auto w = window(id))
        setWindowFrame(id, Rect::from(w->frame.origin(), size));
}

void FakeDesktop::setWindowTitle(WindowId id, std::optional<std::string> title) {
    {
        std::lock_guard lock(mutex);
        auto it = findWindow(id);
        // An unchanged title notifies nothing.
        if (it == stack.end() || it->title == title)
            return;
        it->title = std::move(title);
    }
    windowListChanged.notify();
}

void FakeDesktop::setWindowMinimized(WindowId id, bool minimized) {
    {
        std::lock_guard lock(mutex);
        auto it = findWindow(id);
        if (it == stack.end())
            return;
        it->isMinimized = minimized;
        // Minimising the active window clears it; restoring does not make it active again.
        if (minimized && active == id)
            active.reset();
    }
    windowPlaced.notify(id);
}

void FakeDesktop::setWindowOnCurrentDesktop(WindowId id, bool onCurrentDesktop) {
    {
        std::lock_guard lock(mutex);
        auto it = findWindow(id);
        if (it == stack.end())
            return;
        it->isOnCurrentDesktop = onCurrentDesktop;
        // A sticky window stays on screen when its desktop changes, so it stays active.
        if (!onCurrentDesktop && !it->isSticky && active == id)
            active.reset();
    }
    windowPlaced.notify(id);
}

void FakeDesktop::setWindowSticky(WindowId id, bool sticky) {
    {
        std::lock_guard lock(mutex);
        auto it = findWindow(id);
        if (it == stack.end())
            return;
        it->isSticky = sticky;
        if (!sticky && !it->isOnCurrentDesktop && active == id)
            active.reset();
    }
    windowPlaced.notify(id);
}

void FakeDesktop::setWindowColour(WindowId id, std::uint32_t colour) {
    std::lock_guard lock(mutex);
    auto it = findWindow(id);
    if (it == stack.end())
        return;
    it->colour = colour;
    // The version is bumped even when the colour is unchanged.
    bumpPicture(*it);
}

void FakeDesktop::setWindowPicture(WindowId id, PixelImage picture) {
    std::lock_guard lock(mutex);
    auto it = findWindow(id);
    if (it == stack.end())
        return;
    it->picture = std::move(picture);
    bumpPicture(*it);
}

void FakeDesktop::raiseWindow(WindowId id) {
    {
        std::lock_guard lock(mutex);
        auto it = findWindow(id);
        if (it == stack.end())
            return;
        // Raising also restores the window and brings it to the current desktop, then activates
        // it, whatever its other flags say.
        FakeWindow raised = std::move(*it);
        stack.erase(it);
        raised.isMinimized = false;
        raised.isOnCurrentDesktop = true;
        stack.insert(stack.begin(), std::move(raised));
        active = id;
    }
    windowPlaced.notify(id);
}

void FakeDesktop::destroyWindow(WindowId id) {
    {
        std::lock_guard lock(mutex);
        auto it = findWindow(id);
        if (it == stack.end())
            return;
        stack.erase(it);
        if (active == id)
            active.reset();
    }
    // After unlocking, the capture hub hears first, then the destruction observers, then the
    // window-list observers.
    captureHub.windowDestroyed(id);
    windowDestroyed.notify(id);
    windowListChanged.notify();
}

void FakeDesktop::setActiveWindow(std::optional<WindowId> id) {
    std::lock_guard lock(mutex);
    // The id is not checked against the stack, and no observer is notified.
    active = id;
}

std::optional<WindowId> FakeDesktop::activeWindow() const {
    std::lock_guard lock(mutex);
    return active;
}

std::optional<FakeWindow> FakeDesktop::window(WindowId id) const {
    std::lock_guard lock(mutex);
    auto it = findWindow(id);
    if (it == stack.end())
        return std::nullopt;
    return *it;
}

std::vector<FakeWindow> FakeDesktop::windows() const {
    std::lock_guard lock(mutex);
    return stack;
}

std::optional<PixelImage> FakeDesktop::windowPicture(WindowId id) const {
    const auto w = window(id);
    if (!w)
        return std::nullopt;
    // A set picture is returned whatever the frame size.
    if (w->picture)
        return *w->picture;
    const double ratio = pixelRatio();
    // Otherwise the result is a solid picture of the frame size times the ratio, rounded and at
    // least 1: a 100.4 x 50 frame at ratio 2 gives 201 x 100.
    const int width = std::max(1, int(std::lround(w->frame.width * ratio)));
    const int height = std::max(1, int(std::lround(w->frame.height * ratio)));
    return solidPicture(width, height, w->colour);
}

std::optional<PixelImage> FakeDesktop::displayPicture(DisplayId display, const Rect& rect,
                                                      const std::vector<WindowId>& excluded) const {
    const auto all = screens();
    // Only the display id is checked; `rect` may lie anywhere.
    if (std::ranges::find(all, display, &Screen::id) == all.end())
        return std::nullopt;
    const double ratio = pixelRatio();
    auto target = PixelImage::allocate(std::max(1, int(std::lround(rect.width * ratio))),
                                       std::max(1, int(std::lround(rect.height * ratio))),
                                       PixelFormat::bgra32Premultiplied);
    fillPicture(target, Rect{0, 0, double(target.image.width), double(target.image.height)},
                0xff000000);
    const auto stacked = windows();
    // Reverse iteration paints back to front, so nearer windows cover farther ones. Frames are
    // shifted by the rect's origin and then scaled: at ratio 2, a window at x 150 under a rect at
    // x 100 starts at pixel 100. Set pictures are ignored; only colours are painted.
    for (auto it = stacked.rbegin(); it != stacked.rend(); ++it) {
        if (!it->isOnScreen() || std::ranges::find(excluded, it->id) != excluded.end())
            continue;
        const Rect local = it->frame.offsetBy(-rect.x, -rect.y);
        fillPicture(
            target,
            Rect{local.x * ratio, local.y * ratio, local.width * ratio, local.height * ratio},
            it->colour);
    }
    return target.image;
}

void FakeDesktop::setScreens(std::vector<Screen> screens, std::optional<double> primaryMaxY) {
    {
        std::lock_guard lock(mutex);
        // An empty list is allowed: pixelRatio() then gives 1, primaryMaxY() gives 0 and
        // mainScreen() gives nothing.
        screenList = std::move(screens);
        primaryMaxYOverride = primaryMaxY;
    }
    // The capture hub hears of the change before the screen observers.
    captureHub.screensChanged();
    screensChanged.notify();
}

void FakeDesktop::setMainScreen(std::optional<DisplayId> id) {
    std::lock_guard lock(mutex);
    mainScreenId = id;
}

std::vector<Screen> FakeDesktop::screens() const {
    std::lock_guard lock(mutex);
    return screenList;
}

std::optional<Screen> FakeDesktop::mainScreen() const {
    std::lock_guard lock(mutex);
    // The chosen main screen counts only while its id is still listed; otherwise the first screen
    // is used.
    if (mainScreenId) {
        auto it = std::ranges::find(screenList, *mainScreenId, &Screen::id);
        if (it != screenList.end())
            return *it;
    }
    if (screenList.empty())
        return std::nullopt;
    return screenList.front();
}

double FakeDesktop::primaryMaxY() const {
    std::lock_guard lock(mutex);
    // The override wins over the first screen's maxY.
    if (primaryMaxYOverride)
        return *primaryMaxYOverride;
    return screenList.empty() ? 0.0 : screenList.front().frame.maxY();
}

double FakeDesktop::pixelRatio() const {
    // Taken from the first screen only, whichever screen is the main one.
    std::lock_guard lock(mutex);
    return screenList.empty() ? 1.0 : screenList.front().devicePixelRatio;
}

void FakeDesktop::movePointer(std::optional<Point> location) {
    std::lock_guard lock(mutex);
    pointer = location;
}

std::optional<Point> FakeDesktop::pointerLocation() const {
    std::lock_guard lock(mutex);
    return pointer;
}

void FakeDesktop::refuseScreenCapture(PermissionGap gap) {
    std::lock_guard lock(mutex);
    // Refusing replaces any gaps with exactly this one; granting clears them all.
    captureGaps = {std::move(gap)};
}

void FakeDesktop::grantScreenCapture() {
    std::lock_guard lock(mutex);
    captureGaps.clear();
}

void FakeDesktop::refuseAccessibility(PermissionGap gap) {
    std::lock_guard lock(mutex);
    controlGaps = {std::move(gap)};
}

void FakeDesktop::grantAccessibility() {
    std::lock_guard lock(mutex);
    controlGaps.clear();
}

void FakeDesktop::setGrantOnRequest(bool grant) {
    std::lock_guard lock(mutex);
    grantOnRequest = grant;
}

bool FakeDesktop::grantsOnRequest() const {
    std::lock_guard lock(mutex);
    return grantOnRequest;
}

std::vector<PermissionGap> FakeDesktop::screenCaptureGaps() const {
    std::lock_guard lock(mutex);
    return captureGaps;
}

std::vector<PermissionGap> FakeDesktop::accessibilityGaps() const {
    std::lock_guard lock(mutex);
    return controlGaps;
}

void FakeDesktop::setWaylandSession(bool isWayland) {
    std::lock_guard lock(mutex);
    wayland = isWayland;
}

bool FakeDesktop::isWaylandSession() const {
    std::lock_guard lock(mutex);
    return wayland;
}

void FakeDesktop::setReduceMotion(bool reduce) {
    {
        std::lock_guard lock(mutex);
        // An unchanged setting notifies nothing.
        if (reduceMotion == reduce)
            return;
        reduceMotion = reduce;
    }
    motionChanged.notify();
}

bool FakeDesktop::reducesMotion() const {
    std::lock_guard lock(mutex);
    return reduceMotion;
}

void FakeDesktop::setWindowCovered(WindowId window, bool covered) {
    {
        std::lock_guard lock(mutex);
        // Only a real change notifies, passing the new state.
        if (coveredWindows.contains(window) == covered)
            return;
        if (covered)
            coveredWindows.insert(window);
        else
            coveredWindows.erase(window);
    }
    coverageChanged.notify(window, covered);
}

bool FakeDesktop::isWindowCovered(WindowId window) const {
    std::lock_guard lock(mutex);
    return coveredWindows.contains(window);
}

void FakeDesktop::setAvailability(AvailabilityReport changed) {
    {
        std::lock_guard lock(mutex);
        report = std::move(changed);
    }
    availabilityChanged.notify();
}

AvailabilityReport FakeDesktop::availability() const {
    std::lock_guard lock(mutex);
    return report;
}

void FakeDesktop::setLoginItemStatus(LoginItemStatus status) {
    std::lock_guard lock(mutex);
    loginStatus = status;
}

LoginItemStatus FakeDesktop::loginItemStatus() const {
    std::lock_guard lock(mutex);
    return loginStatus;
}

void FakeDesktop::addAnalyticsEvent(std::string event) {
    std::lock_guard lock(mutex);
    analytics.push_back(std::move(event));
}

std::vector<std::string> FakeDesktop::analyticsEvents() const {
    std::lock_guard lock(mutex);
    return analytics;
}

void FakeDesktop::setAnalyticsStarted(bool started) {
    std::lock_guard lock(mutex);
    analyticsRunning = started;
}

bool FakeDesktop::analyticsStarted() const {
    std::lock_guard lock(mutex);
    return analyticsRunning;
}

void FakeDesktop::record(std::string entry) {
    std::lock_guard lock(mutex);
    log.push_back(std::move(entry));
}

std::vector<std::string> FakeDesktop::calls() const {
    std::lock_guard lock(mutex);
    return log;
}

std::size_t FakeDesktop::callCount(std::string_view name) const {
    std::lock_guard lock(mutex);
    return std::size_t(std::ranges::count_if(log, [name](const std::string& entry) {
        // Compares the text before the first space; an entry without a space is compared whole. So
        // capture.stop matches itself, and capture.setFrameRate 30 matches capture.setFrameRate.
        return std::string_view(entry).substr(0, entry.find(' ')) == name;
    }));
}

void FakeDesktop::clearCalls() {
    std::lock_guard lock(mutex);
    log.clear();
}

void FakeDesktop::failCalls(FakeCall call, std::optional<Error> error) {
    std::lock_guard lock(mutex);
    // Setting an error replaces any earlier error for the same call; passing nothing removes it.
    if (error)
        failures.insert_or_assign(call, std::move(*error));
    else
        failures.erase(call);
}

std::optional<Error> FakeDesktop::injectedFailure(FakeCall call) const {
    std::lock_guard lock(mutex);
    // Returns a copy of the error; the injection stays until it is cleared.
    auto it = failures.find(call);
    if (it == failures.end())
        return std::nullopt;
    return it->second;
}

} // namespace quillet
