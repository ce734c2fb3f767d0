// One pinned mini window: the floating panel that shows the live picture of a window (a window
// pin) or of a rectangle cut from a window or a display (a region pin). It owns the panel and
// its views, the capture session and the watch on the source window; it follows the source's
// size four times a second, closes itself when the source window is gone, minimises the
// source in focus mode and brings it back on request. The application controller keeps it in
// a registry and hears of its closing through onClose.
//
// The source window is the target of a window pin and the window a region was cut from;
// a region of a plain display has none, and everything that needs one does nothing for it.
//
// Main thread only.
//
// Following the source window's geometry is SourceGeometryFollower's, focus mode's hold on
// the source FocusModeMinimizer's, the toolbar's menus ToolbarMenus'. Frames reach the picture
// through a FramePresenter, which also asks for them at the picture's size. Files:
// FloatingWindowController.cpp (life cycle and capture), ...Geometry.cpp (size and place),
// ...Source.cpp (the source window), ...QuietReminder.cpp (the still-picture badge: whether
// the picture can be trusted, from the capture's activity, the error shown and the pause),
// ...SourceState.cpp (the mark over the last picture of a source that is minimised or on
// another desktop), ...Preview.cpp (the enlarged preview and its hover).
#pragma once

#include "app/activation/WindowActivator.h"
#include "app/capture/CaptureSession.h"
#include "app/capture/ScreenRegion.h"
#include "app/miniwindow/MiniWindowServices.h"
#include "app/miniwindow/SourceGeometryFollower.h"
#include "core/geometry/Rect.h"
#include "core/geometry/Size.h"
#include "core/localization/LocalizedMessage.h"
#include "core/notifications/NotificationCenter.h"
#include "core/placement/MiniWindowSizing.h"
#include "core/preview/PreviewHoverSession.h"
#include "core/preview/PreviewHoverState.h"
#include "core/quietreminder/QuietReminderSourceTracker.h"
#include "core/sourcetracking/SourceWindowState.h"
#include "platform/EventPoster.h"
#include "platform/Screens.h"
#include "platform/Subscription.h"
#include "platform/WindowServer.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillet {

class DelayedTask;
class FocusModeMinimizer;
class FramePresenter;
class FrameView;
class MiniWindowPanel;
class MiniWindowView;
class PreviewWindowController;
class QuietReminderController;
class ToolbarMenus;

class FloatingWindowController : public QObject {
    Q_OBJECT

public:
    // A window pin.
    FloatingWindowController(MiniWindowServices services, WindowRecord target);
    // A region pin.
    FloatingWindowController(MiniWindowServices services, ScreenRegion region);
    ~FloatingWindowController() override;

    const std::optional<WindowRecord> target;
    const std::optional<ScreenRegion> region;

    // Brings the panel to the front (without activating anything) and starts following the
    // source and capturing it, unless capture is paused. Again on a shown mini window: fronts
    // it and starts the capture again.
    void show();
    // Stops everything and calls onClose, once; later calls do nothing. A source that focus
    // mode minimised is brought back, unless it is gone.
    void close();
    // In focus mode, minimises the source window 0.35 s from now unless the mini window is
    // hidden or closed by then, or focus mode is off.
    void applyFocusModeIfNeeded();
    void setCapturePaused(bool paused);
    // Hides the panel; capture and tracking go on.
    void hideMiniWindow();
    // Brings the source's application forward; false without a source window or window
    // control.
    bool openOriginal();
    // Brings the source window forward into the rectangle of this mini window's preview.
    void restoreOriginalToPreview(bool closeMiniWindow);
    // Draws the panel title and the view's title in the current language.
    void languageChanged();

    // Sizing and placement, in screen space.
    std::optional<Screen> preferredScreen() const;
    // Moves the panel to the first free spot of its preferred screen, keeping clear of
    // `avoiding` (the frames of the other mini windows).
    void place(const std::vector<Rect>& avoiding);
    // Resizes to `width` (bounded by the panel's screen), keeping the top-left corner.
    void resize(double width);
    Rect panelFrame() const;
    void setPanelFrame(const Rect& frame);

    // The toolbar's menus, and the frame rate and opacity they set.
    ToolbarMenus& menus() const { return *toolbarMenus; }

    // The geometry poll's tick: source gone, live size, off-screen count.
    void pollSourceGeometry();

    MiniWindowPanel& panel() const { return *miniPanel; }
    FrameView& frameView() const;
    // Paces frames into the picture, asks for them at its size, and counts them.
    const FramePresenter& framePresenter() const { return *presenter; }
    MiniWindowView& view() const { return *miniWindowView; }
    // The panel's native window.
    WindowId panelWindowId() const;
    const std::optional<WindowRecord>& sourceWindow() const;

    bool isClosed() const { return closed; }
    bool isCapturePaused() const { return capturePaused; }
    bool isTrackingGeometry() const { return follower->isPolling(); }
    int currentFrameRate() const;
    double currentOpacity() const;
    Size sourceSize() const { return follower->contentSize(); }
    std::int64_t sourceOffscreenPolls() const { return follower->offscreenPolls(); }
    bool sourceWasMinimizedByFocusMode() const;
    bool hasPendingFocusMinimize() const;
    const std::optional<QImage>& latestImage() const { return lastImage; }
    QString panelTitle() const;
    QString applicationName() const;
    QString windowTitle() const;

    std::function<void()> onClose;
    // The frame rate or the opacity changed (the panel's moves and resizes are its events).
    std::function<void()> onValuesChanged;

    // What the source window is doing, as its window manager last said: a state other than
    // live is marked over the last picture. Always live without a source window.
    SourceWindowState sourceState() const { return sourceStateNow; }

    // The quiet reminder: the badge over a picture that has stayed still.
    QuietReminderController& quietReminder() const { return *reminder; }
    // The picture is not trusted as still until a new frame arrives (after a pause, an error,
    // or a source that could not be read).
    bool quietReminderNeedsFreshFrame() const { return quietSource.needsFreshFrame(); }

    // The enlarged preview shown while the pointer rests on the mini window or on the preview.
    // The application's preview session knows this mini window's preview by previewIdentity.
    const PreviewIdentity& previewIdentity() const { return previewID; }
    // Nothing before the first preview.
    PreviewWindowController* preview() const { return previewController.get(); }
    bool isPreviewVisible() const;
    const PreviewHoverState& previewHoverState() const { return previewHover; }
    bool hasPendingPreviewShow() const { return pendingPreviewShow != nullptr; }
    bool hasPendingPreviewHide() const { return pendingPreviewHide != nullptr; }
    // The pointer entered or left the mini window's view or the preview's.
    void previewHoverChanged(PreviewHoverSurface surface, bool hovering);
    // Schedules what the hover flags ask for: a show after the delay, a hide after
    // PreviewHoverSession::hideDelay, or nothing; whatever was scheduled before is dropped.
    void updatePreviewVisibility();
    // Drops the scheduled show and hide; a task already on its way sees a stale generation.
    void cancelPendingPreviewTransitions();
    // Orders the preview out (telling onPreviewDidHide when it was visible) and stops asking
    // the capture for frames at its size. It is kept for the next show.
    void hidePreview();
    // The geometry poll's and a drag's check of where the pointer really is; enter and leave
    // events alone miss a panel that moved under a still pointer.
    void reconcilePreviewHoverState();
    // Another mini window's preview is about to show: this one goes, with what was scheduled.
    void yieldPreview();
    // The dismiss-previews action: a visible preview goes and stays away until the pointer has
    // left the mini window and the preview; a scheduled one is dropped.
    void dismissPreview();
    // A scroll at `at` of the preview (fractions, y from the bottom) goes to the same point of
    // what the mini window shows of its source.
    void forwardScroll(ScrollDelta delta, Point at);

    // Set by the application controller: just before this mini window's preview shows, after it
    // hid (when it was visible), and the delay a hover waits (else "previewDelay").
    std::function<void()> onPreviewWillShow;
    std::function<void()> onPreviewDidHide;
    std::function<double()> previewDelayForHover;

private:
    void configureQuietReminder();
    QuietReminderSourceReport quietReminderSourceReport() const;
    // Tells the quiet reminder whether the picture shows the source as it is now.
    void refreshQuietReminderSourceState();
    void quietReminderFrameArrived();
    // Shows `error` over the picture; the quiet reminder stops trusting it.
    void showError(const LocalizedMessage& error);
    // Starts listening to the source window's placement, once.
    void watchSourceState();
    void sourceStateChanged(SourceWindowState state);
    // A capture that failed while the source was away keeps the last picture instead of an
    // error text, and is started again when the source is back. True if it was kept.
    bool keepPictureWhileSourceAway();

    FloatingWindowController(MiniWindowServices services, std::optional<WindowRecord> target,
                             std::optional<ScreenRegion> region);
    void configurePanel();
    void configureCapture();
    void startCapture(bool resuming);
    void showFrame(const QImage& image, std::uint64_t presentedUnder);
    // Closes the mini window when its source window is gone; true if it did.
    bool closeIfSourceGone();
    // The source is gone: closes without bringing back what focus mode minimised.
    void closeForGoneSource();
    // Takes a settled new size of the source on: the capture follows it, and the panel
    // changes shape with it.
    void applyContentSize(const SourceGeometryFollower::ContentSizeChange& change);
    // The screen the panel is on, else the main screen.
    std::optional<Screen> panelScreen() const;
    // The screen a new mini window is sized for: a region's own display, else the main one.
    std::optional<Screen> initialScreen() const;
    // Where the source window goes when it is restored into the preview's place.
    std::optional<Rect> previewTargetFrame() const;
    // The preview's steps (FloatingWindowControllerPreview.cpp).
    void showPreviewTask(std::uint64_t generation, double delay);
    void hidePreviewTask(std::uint64_t generation);
    void makePreview();
    // The panel changed size: the preview keeps its shape and stays centred.
    void followPanelWithPreview();
    // Drops the preview for good (closing).
    void closePreview();
    // What the picture shows of the source window now, in window-server space.
    std::optional<Rect> shownSourceRect() const;
    // The display that holds the middle of `shown` (what the picture shows of the source).
    std::optional<DisplayId> screenHolding(const std::optional<Rect>& shown) const;
    // The source shrank to a sliver or moved to another display since the preview showed.
    bool previewLostItsSource() const;
    QRect frameForResizeDrag(MiniWindowSizing::ResizeHandle handle, const QRect& start,
                             QPoint delta) const;
    // The toolbar's pills show the current scale, frame rate and opacity.
    void updateControls();
    // A menu changed the frame rate or the opacity.
    void menuValuesChanged();

    MiniWindowServices services;
    WindowActivator activator;
    std::unique_ptr<MiniWindowPanel> miniPanel;
    MiniWindowView* miniWindowView = nullptr;
    std::unique_ptr<CaptureSession> capture;
    std::unique_ptr<FramePresenter> presenter;
    std::unique_ptr<SourceGeometryFollower> follower;
    std::optional<QImage> lastImage;
    bool capturePaused = false;
    std::unique_ptr<ToolbarMenus> toolbarMenus;
    // Width / height the panel keeps, clamped.
    double aspectRatio = 1;
    std::unique_ptr<FocusModeMinimizer> focusMode;
    bool closed = false;
    NotificationCenter::Observation languageObserver;
    std::unique_ptr<QuietReminderController> reminder;
    QuietReminderSourceTracker quietSource;
    std::unique_ptr<Subscription> sourceStateWatch;
    SourceWindowState sourceStateNow = SourceWindowState::live;
    bool captureEndedWhileAway = false;

    std::unique_ptr<PreviewWindowController> previewController;
    // Paces frames into the preview's picture and asks for them at its size while it shows.
    std::unique_ptr<FramePresenter> previewPresenter;
    PreviewHoverState previewHover;
    std::unique_ptr<DelayedTask> pendingPreviewShow;
    std::unique_ptr<DelayedTask> pendingPreviewHide;
    // Wraps; only equality matters.
    std::uint64_t previewRequestGeneration = 0;
    PreviewIdentity previewID{};
    // Where the source was when the preview showed.
    std::optional<DisplayId> previewSourceScreen;
};

} // namespace quillet
