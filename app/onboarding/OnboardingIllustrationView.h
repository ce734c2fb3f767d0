// One illustrated page's animated scene with its caption. The scene plays its gesture on a
// 7.2-second loop, advanced 30 times a second, but only while its window is on screen,
// exposed (not hidden, minimised or unmapped) and not covered by other windows: a guide
// nobody can see costs nothing. Each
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
#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QWindow;

namespace quillet {

class MotionPreference;
class WindowCoverage;

struct IllustrationServices {
    // Null: the animations run.
    MotionPreference* motionPreference = nullptr;
    // Seconds of a monotonic clock; the process's steady clock when not given.
    std::function<double()> uptime = {};
    // Null: the window never counts as covered.
    WindowCoverage* coverage = nullptr;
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
    // Paint events handled so far, for the diagnostics.
    std::uint64_t paintCount() const { return paints; }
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
    void watchCoverage();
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
    // The native window whose coverage is watched, and what was last heard of it.
    WId watchedWindow = 0;
    bool covered = false;
    std::unique_ptr<Subscription> coverageWatch;
    std::uint64_t paints = 0;
    std::unique_ptr<Subscription> motionSubscription;
};

} // namespace quillet
