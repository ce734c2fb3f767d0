#include "app/miniwindow/FramePresenter.h"

#include "app/capture/CaptureSession.h"
#include "app/miniwindow/FrameView.h"
#include "app/shell/Uptime.h"

#include <QEvent>
#include <QLabel>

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
    catchUpTimer.setSingleShot(true);
    catchUpTimer.setInterval(catchUpDelay);
    connect(&catchUpTimer, &QTimer::timeout, &view, qOverload<>(&QWidget::update));
    view.installEventFilter(this);
    watchOverlays();
    view.onFramePainted = [this] { painted.add(uptimeSeconds()); };
    delivered.start(uptimeSeconds());
    painted.start(uptimeSeconds());
}

FramePresenter::~FramePresenter() {
    view.onFramePainted = {};
}

bool FramePresenter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == &view && type == QEvent::Resize)
        settleTimer.start();
    // Withdrawn before Qt paints what shows, so the stream stops drawing over it.
    if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Resize)
        refreshPresentation();
    if (watched == &view && type == QEvent::ParentChange)
        watchOverlays();
    return QObject::eventFilter(watched, event);
}

void FramePresenter::watchOverlays() {
    if (consumer != FrameConsumer::miniWindow)
        return;
    view.placeholder().installEventFilter(this);
    if (QWidget* parent = view.parentWidget()) {
        for (QObject* child : parent->children())
            if (child != &view && child->isWidgetType())
                child->installEventFilter(this);
    }
}

void FramePresenter::refreshPresentation() {
    if (consumer != FrameConsumer::miniWindow)
        return;
    auto target = view.presentationTarget();
    if (target == offered)
        return;
    offered = std::move(target);
    ++presentationGeneration;
    if (!offered) {
        session.setPresentation(std::nullopt);
        return;
    }
    session.setPresentation(FramePresentation{
        offered->window, offered->origin.x(), offered->origin.y(), offered->size.width(),
        offered->size.height(), offered->patches, presentationGeneration});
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

void FramePresenter::frameArrived(const QImage& image, std::uint64_t presentedUnder) {
    const double at = uptimeSeconds();
    const std::uint64_t total = session.framesDelivered();
    // Frames a busy main thread never saw count too: the stream delivered them.
    if (total > deliveredSeen) {
        delivered.add(at, total - deliveredSeen);
        deliveredSeen = total;
    }
    lastFrameSize = image.size();
    refreshPresentation();
    if (presentedUnder != 0) {
        keepPresentedFrame(image, presentedUnder, at);
        return;
    }
    heldFrame = image;
    const double wait = pacer.frameArrived(at);
    // While the stream draws frames itself, one it did not draw is painted at once: held, it
    // could be painted over a newer one the stream draws meanwhile. The stream's own pace
    // keeps these within the frame rate.
    if (wait <= 0 || offered) {
        paceTimer.stop();
        drawHeldFrame();
        return;
    }
    // A later frame replaces this one while it waits.
    if (!paceTimer.isActive())
        paceTimer.start(int(std::ceil(wait * 1000)));
}

void FramePresenter::keepPresentedFrame(const QImage& image, std::uint64_t presentedUnder,
                                        double at) {
    // It is on screen already: anything held is older.
    heldFrame.reset();
    paceTimer.stop();
    pacer.frameArrived(at);
    pacer.frameDrawn(at);
    if (offered && presentedUnder == presentationGeneration) {
        view.keepPresentedImage(image);
        catchUpTimer.start();
    } else {
        // Drawn where the view no longer lets it: paint it as Qt would, over whatever came
        // meanwhile.
        paint(image);
    }
    if (onFrameShown)
        onFrameShown();
}

void FramePresenter::drawHeldFrame() {
    if (!heldFrame)
        return;
    pacer.frameDrawn(uptimeSeconds());
    paint(*heldFrame);
    heldFrame.reset();
    if (onFrameShown)
        onFrameShown();
}

void FramePresenter::paint(const QImage& image) {
    catchUpTimer.stop();
    view.showImage(image);
    // The next frame may be drawn by the stream once one of the view's size is shown.
    refreshPresentation();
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
