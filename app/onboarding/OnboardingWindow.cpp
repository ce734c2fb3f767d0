/*
 * Provides the onboarding window's background, a vertical gradient from a slightly lighter shade
 * of the palette's window colour down to that colour, and the row of page dots. In the dot row,
 * the selected page is drawn as a wider highlighted pill and the others as round dots.
 */
#include "app/onboarding/OnboardingWindow.h"

#include <QLinearGradient>
#include <QPainter>

namespace quillet {

namespace {

constexpr int dotSide = 8;
constexpr int dotGap = 8;
constexpr int selectedDotWidth = 22;

} // namespace

OnboardingWindow::OnboardingWindow() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("onboardingWindow"));
    // The guide window offers no maximise button.
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

void OnboardingWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor base = palette().color(QPalette::Window);
    QLinearGradient fill(0, 0, 0, height());
    // Dark windows are lightened by 15% at the top and light ones by only 4%, so the gradient is
    // visible on both.
    fill.setColorAt(0, base.lightness() < 128 ? base.lighter(115) : base.lighter(104));
    fill.setColorAt(1, base);
    painter.fillRect(rect(), fill);
}

OnboardingPageDots::OnboardingPageDots(int count, QWidget* parent) : QWidget(parent), count(count) {
    setObjectName(QStringLiteral("dots"));
}

void OnboardingPageDots::setSelected(int index) {
    current = index;
    update();
}

QSize OnboardingPageDots::sizeHint() const {
    // Every dot but the selected one takes its side plus a gap; the selected one takes the wider
    // width and no trailing gap. With 6 pages that is 5 × 16 + 22 = 102 by 8.
    return {(count - 1) * (dotSide + dotGap) + selectedDotWidth, dotSide};
}

void OnboardingPageDots::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QSize size = sizeHint();
    // Centres the row in whatever size the layout gives.
    double x = (width() - size.width()) / 2.0;
    const double y = (height() - dotSide) / 2.0;
    for (int i = 0; i < count; ++i) {
        // An index set outside 0 to count − 1 matches no dot, so none is highlighted.
        const bool selected = i == current;
        const double width = selected ? selectedDotWidth : dotSide;
        painter.setBrush(selected ? palette().color(QPalette::Highlight)
                                  : palette().color(QPalette::Mid));
        // A corner radius of half the height turns each dot into a circle and the selected one
        // into a pill.
        painter.drawRoundedRect(QRectF(x, y, width, dotSide), dotSide / 2.0, dotSide / 2.0);
        x += width + dotGap;
    }
}

} // namespace quillet
