/*
 * A widget that plays one onboarding scene above its caption. It keeps the layout last drawn in
 * `shown`; on each timer tick it lays the scene out again at the new progress and repaints only
 * `OnboardingScene::changedArea` of the two layouts, mapped into widget pixels. Whether the timer
 * runs is decided in one place, `updateTicking`, which is called on show, after each exposure
 * change of the top-level window, on coverage and motion-preference changes, and at the start of
 * every tick. `watchWindow` runs on each show: it moves the event filter to the current window
 * handle and then rebinds the coverage watch to that window's native id.
 */
#include "app/onboarding/OnboardingIllustrationView.h"

#include "app/hovertrigger/TriggerImage.h"
#include "app/shell/Uptime.h"
#include "core/preferences/VindlePreferences.h"
#include "platform/MotionPreference.h"
#include "platform/WindowCoverage.h"

#include <QEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace quillet {

namespace {

// Pixels kept free at the bottom of the widget for the caption, below the scene.
constexpr int captionSpace = 34;

} // namespace

OnboardingIllustrationView::OnboardingIllustrationView(FeatureIllustrationKind kind,
                                                       const QString& caption,
                                                       IllustrationServices services,
                                                       QWidget* parent)
    : QWidget(parent), illustration(kind), services(std::move(services)) {
    setObjectName(QStringLiteral("illustration"));
    captionLabel = new QLabel(caption);
    captionLabel->setObjectName(QStringLiteral("callout"));
    captionLabel->setAlignment(Qt::AlignCenter);
    captionLabel->setTextFormat(Qt::PlainText);
    captionLabel->setForegroundRole(QPalette::PlaceholderText);
    QFont font = captionLabel->font();
    font.setBold(true);
    captionLabel->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(captionLabel);

    timer.setInterval(tickInterval);
    connect(&timer, &QTimer::timeout, this, &OnboardingIllustrationView::advance);
    // A motion change can start or stop the timer and can move the scene between its still frame
    // and its playing position, so the whole widget is repainted.
    if (this->services.motionPreference)
        motionSubscription = this->services.motionPreference->observeChanges([this] {
            updateTicking();
            update();
        });
    restyle();
    // Seeds the layout that the first tick compares against, so that tick repaints only what
    // moved.
    shown = OnboardingScene::layout(illustration, progress());
}

// The window can outlive this widget, so the filter is taken off it here; the QPointer is null if
// the window has already gone.
OnboardingIllustrationView::~OnboardingIllustrationView() {
    if (observedWindow)
        observedWindow->removeEventFilter(this);
}

QString OnboardingIllustrationView::caption() const {
    return captionLabel->text();
}

double OnboardingIllustrationView::now() const {
    return services.uptime ? services.uptime() : uptimeSeconds();
}

bool OnboardingIllustrationView::reducesMotion() const {
    return services.motionPreference && services.motionPreference->shouldReduceMotion();
}

double OnboardingIllustrationView::progress() const {
    return reducesMotion() ? IllustrationTimeline::stillProgress : timeline.progress();
}

// Checks the play conditions first, so a tick that arrives after the window was hidden or covered
// stops the timer instead of moving the scene.
void OnboardingIllustrationView::advance() {
    updateTicking();
    if (!timer.isActive())
        return;
    timeline.tick(now());
    const SceneLayout next = OnboardingScene::layout(illustration, progress());
    // changedArea is in scene coordinates; it goes through the same transform the painter uses,
    // and toAlignedRect rounds outwards so no partly covered pixel is left stale.
    const QRectF changed = OnboardingScene::changedArea(shown, next);
    shown = next;
    if (!changed.isEmpty())
        update(sceneTransform().mapRect(changed).toAlignedRect());
}

// Returns early when the handle is unchanged, so repeated show events do not stack up filters or
// reset the coverage watch.
void OnboardingIllustrationView::watchWindow() {
    QWindow* handle = window()->windowHandle();
    if (handle == observedWindow)
        return;
    if (observedWindow)
        observedWindow->removeEventFilter(this);
    observedWindow = handle;
    if (observedWindow)
        observedWindow->installEventFilter(this);
    watchCoverage();
}

// The watch is keyed by native id: the same id leaves everything as it is, and a new or zero id
// drops the old watch and clears `covered`, so a stale "covered" cannot hold the scene still on a
// different window.
void OnboardingIllustrationView::watchCoverage() {
    const WId id = observedWindow ? observedWindow->winId() : 0;
    if (!services.coverage || id == watchedWindow)
        return;
    coverageWatch.reset();
    covered = false;
    watchedWindow = id;
    if (id == 0)
        return;
    coverageWatch = services.coverage->watch(static_cast<WindowId>(id), [this](bool now) {
        covered = now;
        updateTicking();
    });
}

// Play needs every condition at once: motion allowed, widget visible, a window that is exposed,
// and not covered. For example, a minimised window is not exposed, so the timer stops, and nothing
// is drawn until it comes back.
void OnboardingIllustrationView::updateTicking() {
    const bool play = !reducesMotion() && isVisible() && observedWindow &&
                      observedWindow->isExposed() && !covered;
    if (play && !timer.isActive()) {
        // The time away does not count: the scene goes on where it stopped.
        timeline.resume(now());
        timer.start();
    } else if (!play) {
        timer.stop();
    }
}

bool OnboardingIllustrationView::eventFilter(QObject* watched, QEvent* event) {
    // Exposure is decided by the window system after the event: look once it is handled.
    if (watched == observedWindow && event->type() == QEvent::Expose)
        QMetaObject::invokeMethod(this, &OnboardingIllustrationView::updateTicking,
                                  Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// The timer can only start once the window is watched, so watchWindow has to come before
// updateTicking.
void OnboardingIllustrationView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    watchWindow();
    updateTicking();
}

// The timer stops without touching the timeline; the next start calls resume, so the loop
// continues from where it stopped.
void OnboardingIllustrationView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer.stop();
}

void OnboardingIllustrationView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
}

void OnboardingIllustrationView::restyle() {
    // Lightness runs from 0 to 255, so a window colour with lightness 30 picks the dark colours
    // and one with 240 picks the light ones.
    style.dark = palette().color(QPalette::Window).lightness() < 128;
    // The button is rendered at twice the screen's pixel ratio, so at ratio 1.5 the 24-point image
    // has 72 pixels a side and stays sharp after scaling.
    style.trigger =
        VindleGlyph::triggerImage(QSizeF(OnboardingScene::buttonSide, OnboardingScene::buttonSide),
                                  VindlePreferences::triggerStyle(), devicePixelRatioF() * 2);
    // Sample window titles: part of the drawing, not messages.
    style.notesTitle = QStringLiteral("Research notes");
    style.chartTitle = QStringLiteral("Market watch");
    update();
}

QRectF OnboardingIllustrationView::sceneRect() const {
    return QRectF(rect()).adjusted(0, 0, 0, -captionSpace);
}

QTransform OnboardingIllustrationView::sceneTransform() const {
    const QRectF area = sceneRect();
    const QSizeF scene = OnboardingScene::sceneSize;
    // The scene keeps its shape and fits the smaller ratio. For a 300×314 widget the area is
    // 300×280, giving a scale of min(0.5, 1) = 0.5 and an origin of (0, 70). The 0.01 floor keeps
    // the transform invertible when the widget has no size.
    const double scale =
        std::max(0.01, std::min(area.width() / scene.width(), area.height() / scene.height()));
    const QPointF origin = area.center() - QPointF(scene.width(), scene.height()) * scale / 2;
    return QTransform::fromTranslate(origin.x(), origin.y()).scale(scale, scale);
}

void OnboardingIllustrationView::paintEvent(QPaintEvent* event) {
    ++paints;
    QPainter painter(this);
    // Respects the region a partial update asked for, so a tick's small repaint does not redraw
    // the whole scene.
    painter.setClipRegion(event->region());
    painter.setTransform(sceneTransform());
    // Lays out again from progress rather than using `shown`. Between ticks the progress does not
    // change, so the result is the same layout.
    OnboardingScene::paint(painter, OnboardingScene::layout(illustration, progress()), style);
}

} // namespace quillet
