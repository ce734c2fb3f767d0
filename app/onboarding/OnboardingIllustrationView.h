// One illustrated page's animated scene with its caption. The scene plays its gesture on a
// 7.2-second loop, advanced 30 times a second, but only while its window is on screen and
// exposed (not hidden, minimised or unmapped): a guide nobody can see costs nothing. Each
// tick repaints only the part of the scene that moved. While the desktop asks for reduced
// motion the timer does not run and the scene stands still at 72% of its loop.
//
// Main thread only.
#pragma once

#include "app/onboarding/OnboardingPage.h"
#include "app/onboarding/OnboardingScene.h"
#include "core/onboarding/IllustrationTimeline.h"
#include "platform/Subscription.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class QLabel;
class QWindow;

namespace quillet {

class MotionPreference;

struct IllustrationServices {
    // Null: the animations run.
    MotionPreference* motionPreference = nullptr;
    // Seconds of a monotonic clock; the process's steady clock when not given.
    std::function<double()> uptime = {};
};

class OnboardingIllustrationView final : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds tickInterval{33};

    OnboardingIllustrationView(FeatureIllustrationKind kind, const QString& caption,
                               IllustrationServices services, QWidget* parent = nullptr);
    ~OnboardingIllustrationView() override;

    FeatureIllustrationKind kind() const { return illustration; }
    QString caption() const;
    bool isTicking() const { return timer.isActive(); }
    // Seconds the loop has played.
    double elapsed() const { return timeline.elapsed(); }
    // Where the scene is drawn, 0 to 1 through the loop.
    double progress() const;
    // One timer tick.
    void advance();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double now() const;
    bool reducesMotion() const;
    void watchWindow();
    void updateTicking();
    QRectF sceneRect() const;
    QTransform sceneTransform() const;
    void restyle();

    FeatureIllustrationKind illustration;
    IllustrationServices services;
    QLabel* captionLabel = nullptr;
    QTimer timer;
    IllustrationTimeline timeline;
    SceneLayout shown;
    SceneStyle style;
    // The window whose exposure decides whether the scene plays.
    QPointer<QWindow> observedWindow;
    std::unique_ptr<Subscription> motionSubscription;
};

} // namespace quillet
