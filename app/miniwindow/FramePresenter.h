// Between a mini window's capture session and its frame view: asks the session for frames at
// the size the view shows them, hands frames to the view no faster than the frame rate, and
// counts frames delivered and drawn for `quillet stats`.
//
// A mini window's frames are drawn by the capture thread straight into its window while the
// view offers that (FrameView::presentationTarget): the presenter hands the stream the target,
// again whenever it changes (a toolbar or a badge shows, a resize), and only keeps the frames
// that were drawn so. A frame drawn under a target since withdrawn is painted again at once,
// which puts back whatever of Qt's it may have covered. Frames drawn so are paced by the
// stream, which reads at most its frame rate, and so are the frames it did not draw while the
// view offers its window (one of another size): they are painted at once, so none
// of them is painted late over a newer one. A while after the last drawn frame the view paints
// once, so what Qt keeps of the window matches the screen when it is uncovered.
//
// While the view is being resized the last frame is stretched by the view; the new size is
// asked for once the view has kept its size for resizeSettleDelay, so a drag does not
// reconfigure the stream at every step. A size chosen at once (a new mini window, a scale
// from the menu) is asked for at once.
//
// Main thread only. The view and the session must outlive the presenter.
#pragma once

#include "app/miniwindow/FrameView.h"
#include "core/capture/FramePacer.h"
#include "core/capture/FrameRateMeter.h"
#include "core/capture/OutputSizePlan.h"
#include "platform/CaptureService.h"

#include <QImage>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace quillet {

class CaptureSession;

class FramePresenter : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds resizeSettleDelay{150};
    // The span `quillet stats` takes its rates over.
    static constexpr double statisticsWindowSeconds = 5;

    FramePresenter(FrameView& view, CaptureSession& session,
                   FrameConsumer consumer = FrameConsumer::miniWindow);
    ~FramePresenter() override;

    // Asks the session for frames at the view's current size now. A preview asks only while
    // its view is visible.
    void applyShownSize();
    // The preview was hidden: the session no longer makes frames at its size.
    void releaseShownSize();
    bool isWaitingForSizeToSettle() const { return settleTimer.isActive(); }
    void setFrameRate(int framesPerSecond);
    // How long after the last frame drawn by the stream the view paints it once itself.
    static constexpr std::chrono::milliseconds catchUpDelay{250};

    // A frame for this view arrived from the session; `presentedUnder` is the generation of
    // the presentation the stream drew it under, 0 when it did not.
    void frameArrived(const QImage& image, std::uint64_t presentedUnder = 0);
    // Offers the stream the view's presentation target now, or withdraws it.
    void refreshPresentation();
    // After a frame was handed to the view (it shows it from now on).
    std::function<void()> onFrameShown;

    struct Figures {
        double deliveredPerSecond = 0;
        double paintedPerSecond = 0;
        std::uint64_t delivered = 0;
        std::uint64_t painted = 0;
        // Of the last frame; empty before the first.
        QSize outputSize;
        CaptureReadPath readPath = CaptureReadPath::none;
    };
    Figures figures() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drawHeldFrame();
    void keepPresentedFrame(const QImage& image, std::uint64_t presentedUnder, double at);
    // Through Qt; the stream may draw the frames after it.
    void paint(const QImage& image);
    // Show and hide events of what may be drawn over the picture reach eventFilter.
    void watchOverlays();

    FrameView& view;
    CaptureSession& session;
    FrameConsumer consumer;
    QTimer settleTimer;
    QTimer paceTimer;
    QTimer catchUpTimer;
    std::optional<FrameView::PresentationTarget> offered;
    std::uint64_t presentationGeneration = 0;
    FramePacer pacer;
    FrameRateMeter delivered{statisticsWindowSeconds};
    FrameRateMeter painted{statisticsWindowSeconds};
    std::uint64_t deliveredSeen = 0;
    std::optional<QImage> heldFrame;
    QSize lastFrameSize;
};

} // namespace quillet
