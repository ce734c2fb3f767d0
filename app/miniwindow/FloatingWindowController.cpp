/*
 * Runs one mini window: a panel that shows a live capture of either a whole source window or a
 * screen region, with toolbar menus for scale, frame rate and opacity. The constructor wires up
 * the capture session, a geometry follower that reports a gone source and content size changes, a
 * focus-mode minimizer and a frame presenter. `show()` then brings the panel to the front, starts
 * following and begins capture unless capture is paused. Frames go from the capture through
 * `showFrame` to the presenter. Closing is one-way: the `closed` flag makes later calls and late
 * callbacks do nothing.
 */
#include "app/miniwindow/FloatingWindowController.h"

#include "app/catalog/WindowCatalog.h"
#include "app/catalog/WindowPresentationLevels.h"
#include "app/localization/L10n.h"
#include "app/miniwindow/DelayedTask.h"
#include "app/miniwindow/FocusModeMinimizer.h"
#include "app/miniwindow/FramePresenter.h"
#include "app/miniwindow/FrameView.h"
#include "app/miniwindow/MiniWindowMenus.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "app/miniwindow/MiniWindowView.h"
#include "app/miniwindow/ToolbarMenus.h"
#include "app/preview/PreviewWindowController.h"
#include "app/quietreminder/QuietReminderController.h"
#include "core/placement/MiniWindowSizing.h"
#include "core/preferences/PreferenceNotifications.h"
#include "core/preferences/VindlePreferences.h"

#include <QPointer>
#include <QUuid>

#include <algorithm>
#include <cstdio>

namespace quillet {

FloatingWindowController::FloatingWindowController(MiniWindowServices services, WindowRecord target)
    : FloatingWindowController(std::move(services), std::move(target), std::nullopt) {}

FloatingWindowController::FloatingWindowController(MiniWindowServices services, ScreenRegion region)
    : FloatingWindowController(std::move(services), std::nullopt, std::move(region)) {}

FloatingWindowController::FloatingWindowController(MiniWindowServices services,
                                                   std::optional<WindowRecord> windowTarget,
                                                   std::optional<ScreenRegion> screenRegion)
    : target(std::move(windowTarget)), region(std::move(screenRegion)),
      services(std::move(services)),
      activator(this->services.accessibility, this->services.workspace, this->services.screens) {
    const QByteArray uuid = QUuid::createUuid().toRfc4122();
    // The preview ID takes as many bytes as it holds from a fresh random UUID, so `previewID` may
    // hold at most the 16 bytes of an RFC 4122 UUID.
    std::copy_n(uuid.constData(), previewID.size(), previewID.begin());
    // The delegating constructors set exactly one of `target` and `region`. A region capture also
    // gets the screens and the `ownWindows` service.
    if (target)
        capture = std::make_unique<CaptureSession>(this->services.capture, *target);
    else
        capture = std::make_unique<CaptureSession>(this->services.capture, this->services.screens,
                                                   *region, this->services.ownWindows);
    follower = std::make_unique<SourceGeometryFollower>(this->services, target, region);
    // The minimizer gets a callback rather than a flag, so it reads the panel's visibility each
    // time it asks. That panel is created further down.
    focusMode = std::make_unique<FocusModeMinimizer>(activator, sourceWindow(),
                                                     [this] { return miniPanel->isVisible(); });
    follower->onSourceGone = [this] { closeForGoneSource(); };
    follower->onContentSizeChanged =
        [this](const SourceGeometryFollower::ContentSizeChange& change) {
            applyContentSize(change);
        };
    follower->onPolled = [this] { reconcilePreviewHoverState(); };

    // The aspect ratio and the initial size both come from the follower's content size. The size
    // is fitted to the default width preference and, when there is an initial screen, to its
    // visible frame.
    aspectRatio = MiniWindowSizing::contentAspectRatio(follower->contentSize());
    const auto screen = initialScreen();
    const Size size = MiniWindowSizing::initialSize(
        follower->contentSize(), VindlePreferences::defaultMiniWindowWidth(),
        screen ? std::optional(screen->visibleFrame) : std::nullopt);
    miniPanel = std::make_unique<MiniWindowPanel>();
    // The panel starts at the origin with the initial size; `place({})` at the end of
    // `configurePanel` then positions it.
    setPanelFrame({0, 0, size.width, size.height});
    toolbarMenus = std::make_unique<ToolbarMenus>(ToolbarMenus::Target{
        .panel = *miniPanel,
        .capture = *capture,
        .resize = [this](double width) { resize(width); },
        .valuesChanged = [this] { menuValuesChanged(); },
        .showError =
            [this](const LocalizedMessage& error) {
                // Menu errors that arrive after close are dropped.
                if (!closed)
                    showError(error);
            },
    });

    // `configurePanel` creates the mini window view that `frameView()` reads, so it must run
    // before the presenter is made. The presenter starts at the menus' frame rate.
    configurePanel();
    configureCapture();
    presenter = std::make_unique<FramePresenter>(frameView(), *capture);
    presenter->setFrameRate(toolbarMenus->frameRate());
    configureQuietReminder();
}

FloatingWindowController::~FloatingWindowController() {
    // The preview's presenter draws into the preview and reads the capture: both outlive it.
    previewPresenter.reset();
}

const std::optional<WindowRecord>& FloatingWindowController::sourceWindow() const {
    // A static empty optional lets this return a reference even when there is neither a target nor
    // a region with a source window.
    static const std::optional<WindowRecord> none;
    if (target)
        return target;
    return region ? region->sourceWindow : none;
}

int FloatingWindowController::currentFrameRate() const {
    return toolbarMenus->frameRate();
}

double FloatingWindowController::currentOpacity() const {
    return toolbarMenus->opacity();
}

void FloatingWindowController::updateControls() {
    // The scale shown is the panel width over `MiniWindowSizing::baseWidth`, so a panel twice that
    // base width shows 2.
    miniWindowView->updateControls(miniPanel->width() / MiniWindowSizing::baseWidth,
                                   toolbarMenus->frameRate(), toolbarMenus->opacity());
}

// After any menu change, the controls, the presenter and the preview's presenter (when there is
// one) follow the menus, and only then is the owner told.
void FloatingWindowController::menuValuesChanged() {
    updateControls();
    presenter->setFrameRate(toolbarMenus->frameRate());
    if (previewPresenter)
        previewPresenter->setFrameRate(toolbarMenus->frameRate());
    if (onValuesChanged)
        onValuesChanged();
}

FrameView& FloatingWindowController::frameView() const {
    return miniWindowView->frameView();
}

WindowId FloatingWindowController::panelWindowId() const {
    return static_cast<WindowId>(miniPanel->winId());
}

QString FloatingWindowController::panelTitle() const {
    if (target)
        return WindowCatalog::displayName(*target);
    // Without a target the controller always has a region. A region taken from a window is titled
    // after that window; otherwise it gets a fixed catalog text.
    if (region->sourceWindow) {
        const QString name = WindowCatalog::displayName(*region->sourceWindow);
        return L10n::text(message("%@ · 区域", name.toStdString()));
    }
    return L10n::text(message("Quillet · 屏幕区域"));
}

QString FloatingWindowController::applicationName() const {
    const auto& source = sourceWindow();
    if (source && source->owningApplication)
        return QString::fromStdString(source->owningApplication->name);
    return L10n::text(message("屏幕区域"));
}

QString FloatingWindowController::windowTitle() const {
    return target && target->title ? QString::fromStdString(*target->title) : QString();
}

void FloatingWindowController::configurePanel() {
    // The observer holds a `QPointer`, so a notification after this controller is gone does
    // nothing.
    QPointer<FloatingWindowController> self(this);
    languageObserver = NotificationCenter::defaultCenter().addObserver(
        PreferenceNotification::appLanguageDidChange, [self] {
            if (self)
                self->languageChanged();
        });

    miniPanel->setWindowTitle(panelTitle());
    // Without a floating-panel service the panel is left as it is. A failed configuration is only
    // logged, and the mini window still opens.
    if (services.floatingPanels) {
        if (auto configured = services.floatingPanels->configurePanel(panelWindowId()); !configured)
            std::fprintf(stderr,
                         "quillet: the mini window may take the focus or show in the "
                         "taskbar: %s\n",
                         configured.error().description.c_str());
    }

    miniWindowView = new MiniWindowView(new FrameView, applicationName(), windowTitle());
    miniPanel->setContentView(miniWindowView);
    miniPanel->onCloseRequested = [this] { close(); };
    miniWindowView->onClose = [this] { close(); };
    miniWindowView->onOpenOriginal = [this] { openOriginal(); };
    // In focus mode a single click does nothing. A double click always restores the original, and
    // it closes the mini window only outside focus mode and only when that preference is on.
    miniWindowView->onSingleClick = [this] {
        if (!VindlePreferences::focusModeEnabled())
            restoreOriginalToPreview(false);
    };
    miniWindowView->onDoubleClick = [this] {
        restoreOriginalToPreview(!VindlePreferences::focusModeEnabled() &&
                                 VindlePreferences::doubleClickClosesMiniWindow());
    };
    miniWindowView->onScaleMenu = [this](QWidget* anchor) {
        MiniWindowMenus::popUp(toolbarMenus->scaleMenu(), *anchor);
    };
    miniWindowView->onFrameRateMenu = [this](QWidget* anchor) {
        MiniWindowMenus::popUp(toolbarMenus->frameRateMenu(), *anchor);
    };
    miniWindowView->onOpacityMenu = [this](QWidget* anchor) {
        MiniWindowMenus::popUp(toolbarMenus->opacityMenu(), *anchor);
    };
    miniWindowView->onHoverChanged = [this](bool hovering) {
        previewHoverChanged(PreviewHoverSurface::miniWindow, hovering);
    };
    // The panel moved under the pointer: the enter and leave events may not tell.
    miniWindowView->onDragEnded = [this] { reconcilePreviewHoverState(); };
    // A resize updates the scale shown and moves the preview along with the panel.
    miniPanel->onResized = [this] {
        updateControls();
        followPanelWithPreview();
    };
    miniWindowView->frameForResize = [this](MiniWindowSizing::ResizeHandle handle,
                                            const QRect& start, QPoint delta) {
        return frameForResizeDrag(handle, start, delta);
    };
    updateControls();

    place({});
}

void FloatingWindowController::configureCapture() {
    capture->onFrame = [this](const QImage& image, std::uint64_t presentedUnder) {
        showFrame(image, presentedUnder);
    };
    capture->onError = [this](const Error& error) {
        // A capture error is shown only while the controller is open and neither of the two source
        // checks, tried in that order, takes it over.
        if (closed || closeIfSourceGone() || keepPictureWhileSourceAway())
            return;
        showError(message("捕获停止：%@", error.description));
    };
}

void FloatingWindowController::showFrame(const QImage& image, std::uint64_t presentedUnder) {
    // The frame is kept in `lastImage` before the presenter gets it.
    lastImage = image;
    presenter->frameArrived(image, presentedUnder);
}

void FloatingWindowController::show() {
    if (closed)
        return;
    WindowPresentationLevels::orderFront(*miniPanel);
    // On screen the picture has its size: frames are made for it from the first one.
    presenter->applyShownSize();
    follower->start();
    watchSourceState();
    // While paused, the panel still shows and follows its source, but capture waits for
    // `setCapturePaused(false)`.
    if (capturePaused)
        return;
    startCapture(false);
}

void FloatingWindowController::startCapture(bool resuming) {
    // The session calls back only while it exists, and this controller owns it.
    capture->start([this, resuming](const Status& started) {
        // A later stop overtook the start: nothing to report.
        if (started || started.error().code == ErrorCode::cancelled || closed)
            return;
        if (closeIfSourceGone() || keepPictureWhileSourceAway())
            return;
        const std::string& reason = started.error().description;
        // `resuming` only selects the message: a start from `setCapturePaused` reports that
        // capture could not resume, and one from `show` reports that it could not start.
        showError(resuming ? message("无法恢复捕获：%@", reason)
                           : message("无法开始捕获：%@", reason));
    });
}

void FloatingWindowController::setCapturePaused(bool paused) {
    // Calls after close and calls that repeat the current value do nothing, so this path never
    // starts or stops capture twice.
    if (closed || capturePaused == paused)
        return;
    capturePaused = paused;
    // The quiet reminder learns the new state before capture stops or restarts.
    refreshQuietReminderSourceState();
    if (paused)
        capture->stop();
    else
        startCapture(true);
}

void FloatingWindowController::hideMiniWindow() {
    // Hiding leaves capture running. It clears the hover state, cancels pending preview
    // transitions and hides the preview.
    miniPanel->hide();
    previewHover.clearHovering();
    cancelPendingPreviewTransitions();
    hidePreview();
}

void FloatingWindowController::close() {
    if (closed)
        return;
    // `closed` is set first, so capture errors, start results and menu errors raised by the
    // teardown below return early.
    closed = true;
    cancelPendingPreviewTransitions();
    // Any pending focus-mode step is cancelled before the minimizer restores.
    focusMode->cancel();
    focusMode->restore();
    follower->stop();
    sourceStateWatch.reset();
    reminder->stop();
    capture->stop();
    closePreview();
    miniPanel->hide();
    // `onClose` runs last, once everything is stopped and the panel is hidden.
    if (onClose)
        onClose();
}

// Titles are rebuilt in the new language for the panel, for the preview's panel when a preview
// exists, and for the view.
void FloatingWindowController::languageChanged() {
    miniPanel->setWindowTitle(panelTitle());
    if (previewController)
        previewController->panel().setWindowTitle(panelTitle());
    miniWindowView->refreshTitle(applicationName(), windowTitle());
}

} // namespace quillet
