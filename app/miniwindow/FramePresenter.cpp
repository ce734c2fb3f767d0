#include "app/miniwindow/FramePresenter.h"

#include "app/capture/CaptureSession.h"
#include "app/miniwindow/FrameView.h"
#include "app/shell/Uptime.h"

#include <QEvent>

#include <cmath>

namespace quillet {

FramePresenter::FramePresenter(FrameView& frameView, CaptureSession& captureSession,
                               FrameConsumer frameConsumer)
    : view(frameView), session(captureSession), consumer(frameConsumer) {
    settleTimer.setSingleShot(true);
    settleTimer.setInterval(resizeSettleDelay);
    connect(&settleTimer, &QTimer::timeout, this, &FramePresenter::applyShownSize);
    paceTimer.setSingleShot(true);
    paceTimer.setTimerType(Qt::PreciseTimer);
    connect(&paceTimer, &QTimer::timeout, this, &FramePresenter::drawHeldFrame);
    view.installEventFilter(this);
    view.onFramePainted = [this] { painted.add(uptimeSeconds()); };
    delivered.start(uptimeSeconds());
    painted.start(uptimeSeconds());
}

FramePresenter::~FramePresenter() {
    view.onFramePainted = {};
}

bool FramePresenter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &view && event->type() == QEvent::Resize)
        settleTimer.start();
    return QObject::eventFilter(watched, event);
}

void FramePresenter::applyShownSize() {
    settleTimer.stop();
    // A hidden preview that follows its mini window's size asks for nothing until it shows.
    if (consumer == FrameConsumer::preview && !view.isVisible())
        return;
    const Size box = view.pixelBox();
    if (!box.isEmpty())
        session.setShownSize(consumer, box);
}

void FramePresenter::releaseShownSize() {
    settleTimer.stop();
    heldFrame.reset();
    paceTimer.stop();
    session.setShownSize(consumer, std::nullopt);
}

void FramePresenter::setFrameRate(int framesPerSecond) {
    pacer.setFrameRate(framesPerSecond);
}

void FramePresenter::frameArrived(const QImage& image) {
    const double at = uptimeSeconds();
    const std::uint64_t total = session.framesDelivered();
    // Frames a busy main thread never saw count too: the stream delivered them.
    if (total > deliveredSeen) {
        delivered.add(at, total - deliveredSeen);
        deliveredSeen = total;
    }
    lastFrameSize = image.size();
    heldFrame = image;
    const double wait = pacer.frameArrived(at);
    if (wait <= 0) {
        paceTimer.stop();
        drawHeldFrame();
        return;
    }
    // A later frame replaces this one while it waits.
    if (!paceTimer.isActive())
        paceTimer.start(int(std::ceil(wait * 1000)));
}

void FramePresenter::drawHeldFrame() {
    if (!heldFrame)
        return;
    pacer.frameDrawn(uptimeSeconds());
    view.showImage(*heldFrame);
    heldFrame.reset();
    if (onFrameShown)
        onFrameShown();
}

FramePresenter::Figures FramePresenter::figures() const {
    const double at = uptimeSeconds();
    return {delivered.ratePerSecond(at, statisticsWindowSeconds),
            painted.ratePerSecond(at, statisticsWindowSeconds),
            delivered.total(),
            painted.total(),
            lastFrameSize,
            session.readPath()};
}

} // namespace quillet
