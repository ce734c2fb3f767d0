/*
 * Draws a twelve-spoke spinner. An 80 ms timer advances step and repaints, and paintEvent fades
 * each spoke by how far it lags behind step. start() and stop() pair the timer with visibility.
 */
#include "app/update/UpdateSpinner.h"

#include <QPainter>

#include <algorithm>

namespace quillet {

namespace {
constexpr int spokes = 12;
}

UpdateSpinner::UpdateSpinner(QWidget* parent) : QWidget(parent) {
    timer.setInterval(80);
    connect(&timer, &QTimer::timeout, this, [this] {
        step = (step + 1) % spokes;
        update();
    });
}

void UpdateSpinner::start() {
    timer.start();
    show();
}

void UpdateSpinner::stop() {
    timer.stop();
    hide();
}

void UpdateSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QColor colour = palette().color(QPalette::WindowText);
    for (int i = 0; i < spokes; ++i) {
        // The spoke at the current step is darkest; the ones behind it fade.
        const int age = (step - i + spokes) % spokes;
        // Age runs 0 to 11, so alpha falls from 1.0 to 0.23. At side 64 each spoke runs from 14.08
        // to 26.88 px from the centre, 5.12 px wide.
        colour.setAlphaF(1.0 - 0.07 * age);
        painter.setPen(QPen(colour, side * 0.08, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.42));
        painter.rotate(360.0 / spokes);
    }
}

} // namespace quillet
