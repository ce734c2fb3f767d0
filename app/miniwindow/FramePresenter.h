// Between a mini window's capture session and its frame view: asks the session for frames at
// the size the view shows them, hands frames to the view no faster than the frame rate, and
// counts frames delivered and drawn for `quillet stats`.
//
// While the view is being resized the last frame is stretched by the view; the new size is
// asked for once the view has kept its size for resizeSettleDelay, so a drag does not
// reconfigure the stream at every step. A size chosen at once (a new mini window, a scale
// from the menu) is asked for at once.
//
// Main thread only. The view and the session must outlive the presenter.
#pragma once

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
class FrameView;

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
    // A frame for this view arrived from the session.
    void frameArrived(const QImage& image);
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

    FrameView& view;
    CaptureSession& session;
    FrameConsumer consumer;
    QTimer settleTimer;
    QTimer paceTimer;
    FramePacer pacer;
    FrameRateMeter delivered{statisticsWindowSeconds};
    FrameRateMeter painted{statisticsWindowSeconds};
    std::uint64_t deliveredSeen = 0;
    std::optional<QImage> heldFrame;
    QSize lastFrameSize;
};

} // namespace quillet
