// The small desktop the guide's illustrations play on: a notes window, a chart window, the
// pointer, the pin button and a mini window, laid out for one moment of a gesture's loop and
// then painted. Laying out apart from painting lets the view repaint only what moved.
#pragma once

#include "app/onboarding/OnboardingPage.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace quillet {

// Where everything is at one moment, in scene coordinates (sceneSize, top-left origin).
struct SceneLayout {
    QPointF pointer = {};
    bool pressed = false;
    double buttonOpacity = 0;
    QRectF chart = {};
    double chartOpacity = 1;
    // Brought in front of the mini window and the preview.
    bool chartOnTop = false;
    std::optional<QRectF> mini = {};
    bool miniToolbar = false;
    std::optional<QRectF> preview = {};
    double previewOpacity = 0;
    // The size menu of the mini window's third button: 0 closed to 1 open.
    double menuOpening = 0;

    friend bool operator==(const SceneLayout&, const SceneLayout&) = default;
};

struct SceneStyle {
    bool dark = false;
    // The pin button as the user will see it, at buttonSide points.
    QImage trigger = {};
    QString notesTitle = {};
    QString chartTitle = {};
};

namespace OnboardingScene {

inline constexpr QSizeF sceneSize{600, 280};
inline constexpr double buttonSide = 24;

// `progress` runs from 0 to 1 through the loop.
SceneLayout layout(FeatureIllustrationKind kind, double progress);
void paint(QPainter& painter, const SceneLayout& scene, const SceneStyle& style);
// What differs between two moments: the area a repaint has to cover.
QRectF changedArea(const SceneLayout& before, const SceneLayout& after);

} // namespace OnboardingScene

} // namespace quillet
