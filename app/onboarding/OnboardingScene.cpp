/*
 * Lays out and paints a small fixed desktop for the onboarding illustrations. Each gesture is a
 * function of the loop position t, from 0 to 1, that returns a SceneLayout; its steps are timed as
 * fractions of the loop through the eased `phase`, and positions come from `mix` between fixed
 * home rectangles. `layout` picks the gesture. `paint` draws a layout in a fixed stacking order.
 * `changedArea` joins the bounds of everything that moved across two layouts, which lets the view
 * repaint only that part.
 */
#include "app/onboarding/OnboardingScene.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>

namespace quillet::OnboardingScene {

namespace {

constexpr double titleBarHeight = 18;
// Fixed places in the 600×280 scene; the gestures move things between these and back, so each loop
// ends near where it started.
const QRectF notesHome{30, 44, 220, 170};
const QRectF chartHome{284, 30, 262, 180};
const QRectF miniHome{430, 196, 140, 70};
const QRectF previewArea{250, 36, 320, 150};
const QPointF restingPointer{150, 250};
// Where the pin button shows: inside the chart window's client corner.
const QPointF buttonCentre{chartHome.right() - 18, chartHome.top() + titleBarHeight + 18};

// 0 before `from`, 1 after `to`, eased in between.
double phase(double t, double from, double to) {
    // Smoothstep over the window from `from` to `to`. For a window of 0.05 to 0.3, t = 0.175 gives
    // x = 0.5 and a result of 0.5, while t = 0.1125 gives x = 0.25 and 0.0625 × 2.5 = 0.156: slow
    // at both ends.
    const double x = std::clamp((t - from) / (to - from), 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

// Straight-line blend: f = 0 gives a, f = 1 gives b, and values in between give points on the
// line.
QPointF mix(QPointF a, QPointF b, double f) {
    return a + (b - a) * f;
}

QRectF mix(const QRectF& a, const QRectF& b, double f) {
    return {mix(a.topLeft(), b.topLeft(), f), mix(a.bottomRight(), b.bottomRight(), f)};
}

// Half-open, so two back-to-back windows never both count as pressed at their shared boundary.
bool within(double t, double from, double to) {
    return t >= from && t < to;
}

QRectF around(QPointF centre, double side) {
    return {centre.x() - side / 2, centre.y() - side / 2, side, side};
}

SceneLayout create(double t) {
    SceneLayout s{.chart = chartHome};
    // To the corner, a rest of about 0.6 s, the button, a click, the mini window.
    s.pointer = mix(restingPointer, buttonCentre, phase(t, 0.05, 0.3));
    // Fades in, then out. At t = 0.66 the first phase is 1 and the second is 0.5, so the button
    // shows at half opacity.
    s.buttonOpacity = phase(t, 0.38, 0.44) * (1 - phase(t, 0.62, 0.7));
    s.pressed = within(t, 0.5, 0.55);
    // Before the click the mini window does not exist; after it, the window grows out of the
    // button's square into its home.
    if (t >= 0.55)
        s.mini = mix(around(buttonCentre, buttonSide), miniHome, phase(t, 0.55, 0.75));
    // Starts from the first blend's result; its phase is 0 before 0.78, so the pointer keeps its
    // earlier path until then.
    s.pointer = mix(s.pointer, QPointF(380, 150), phase(t, 0.78, 0.9));
    return s;
}

SceneLayout preview(double t) {
    SceneLayout s{.chart = chartHome, .mini = miniHome};
    s.pointer = mix(restingPointer, miniHome.center(), phase(t, 0.05, 0.3));
    s.miniToolbar = t >= 0.3;
    // Opens over 0.42 to 0.58 and closes over 0.88 to 0.98. At t = 0.5, x = 0.5, so the preview is
    // halfway between the mini window and the preview area, at half opacity.
    const double open = phase(t, 0.42, 0.58) * (1 - phase(t, 0.88, 0.98));
    // While closed the preview stays unset, so it is neither painted nor counted in changedArea.
    if (open > 0) {
        s.preview = mix(miniHome, previewArea, open);
        s.previewOpacity = open;
    }
    return s;
}

SceneLayout interact(double t) {
    SceneLayout s{.chart = chartHome, .mini = miniHome};
    const double shown = phase(t, 0.0, 0.1) * (1 - phase(t, 0.42, 0.55));
    if (shown > 0) {
        s.preview = previewArea;
        s.previewOpacity = shown;
    }
    s.pointer = mix(miniHome.center(), previewArea.center(), phase(t, 0.1, 0.3));
    s.pressed = within(t, 0.35, 0.4);
    // The source window comes forward into the preview's area, and goes home for the next
    // loop.
    const double moved = phase(t, 0.42, 0.7) * (1 - phase(t, 0.9, 1.0));
    s.chart = mix(chartHome, previewArea, moved);
    // The chart stays in front until 0.95, after it has mostly slid home, so it is not hidden
    // behind the preview it came out of.
    s.chartOnTop = t >= 0.42 && t < 0.95;
    return s;
}

SceneLayout openOriginal(double t) {
    SceneLayout s{.chart = chartHome};
    const double made = phase(t, 0.05, 0.2);
    if (made > 0)
        s.mini = mix(around(miniHome.center(), 10), miniHome, made);
    // Focus mode collapses the source after pinning; a double click brings it back.
    const double collapsed = phase(t, 0.22, 0.42) * (1 - phase(t, 0.74, 0.92));
    // Shrinks into a 12-point square at the mini window's centre and fades as it goes, so at full
    // collapse it is invisible.
    s.chart = mix(chartHome, around(miniHome.center(), 12), collapsed);
    s.chartOpacity = 1 - collapsed;
    s.chartOnTop = t >= 0.74;
    s.pointer = mix(restingPointer, miniHome.center(), phase(t, 0.45, 0.62));
    // Two short presses 0.02 apart, drawn as a double click.
    s.pressed = within(t, 0.64, 0.67) || within(t, 0.69, 0.72);
    return s;
}

SceneLayout resize(double t) {
    SceneLayout s{.chart = chartHome};
    // The left edge is dragged outwards, the mini window keeping its shape.
    const QRectF grown{350, 156, 220, 110};
    const double drag = phase(t, 0.22, 0.45) * (1 - phase(t, 0.94, 1.0));
    const QRectF mini = mix(miniHome, grown, drag);
    s.mini = mini;
    const QPointF edge{mini.left() + 1, mini.center().y()};
    s.pointer = mix(restingPointer, QPointF(miniHome.left() + 1, miniHome.center().y()),
                    phase(t, 0.05, 0.2));
    // From 0.2 the pointer stays on the left edge, so it follows the edge while it is dragged.
    if (t >= 0.2)
        s.pointer = edge;
    s.pressed = within(t, 0.22, 0.45);
    s.miniToolbar = t >= 0.46;
    // The third toolbar button, then its size menu.
    const QPointF third{grown.left() + 10 + 2 * 14 + 5, grown.top() + 10};
    if (t >= 0.46)
        s.pointer = mix(QPointF(grown.left() + 1, grown.center().y()), third, phase(t, 0.48, 0.6));
    // Keeps the drag press from above and adds the click on the toolbar button.
    s.pressed = s.pressed || within(t, 0.62, 0.65);
    s.menuOpening = phase(t, 0.64, 0.7) * (1 - phase(t, 0.9, 0.94));
    return s;
}

struct Colours {
    QColor desk;
    QColor deskEdge;
    QColor window;
    QColor titleBar;
    QColor ink;
    QColor faint;
    QColor accent;
};

// Two fixed palettes with the same field order: the first is used on a dark window, the second on
// a light one.
Colours colours(bool dark) {
    if (dark)
        return {QColor(0x23, 0x27, 0x30), QColor(0x3a, 0x40, 0x4c), QColor(0x30, 0x35, 0x40),
                QColor(0x3b, 0x41, 0x4e), QColor(0xe6, 0xe8, 0xee), QColor(0x6b, 0x73, 0x82),
                QColor(0x5a, 0xa9, 0xff)};
    return {QColor(0xe9, 0xee, 0xf5), QColor(0xd0, 0xd7, 0xe2), QColor(0xff, 0xff, 0xff),
            QColor(0xf1, 0xf3, 0xf7), QColor(0x22, 0x26, 0x30), QColor(0xb8, 0xc0, 0xcc),
            QColor(0x1f, 0x7a, 0xe0)};
}

void drawChart(QPainter& painter, const QRectF& area, const Colours& c) {
    // Fixed heights of the sample line, as fractions of the area's height, measured up from its
    // bottom.
    static constexpr std::array<double, 9> values{0.3, 0.45, 0.4, 0.62, 0.55, 0.7, 0.6, 0.82, 0.76};
    QPainterPath line;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Spreads the nine points evenly across the width, i / 8 of the way along.
        const QPointF p{area.left() + area.width() * double(i) / double(values.size() - 1),
                        area.bottom() - area.height() * values[i]};
        if (i == 0)
            line.moveTo(p);
        else
            line.lineTo(p);
    }
    // The pen grows with the area so the line reads at any size, but is never thinner than 1.
    painter.setPen(QPen(c.accent, std::max(1.0, area.height() / 40), Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
}

void drawWindow(QPainter& painter, const QRectF& frame, const QString& title, bool chart,
                const Colours& c) {
    painter.setPen(QPen(c.deskEdge, 1));
    painter.setBrush(c.window);
    painter.drawRoundedRect(frame, 6, 6);
    // A window this small, such as the 12-point square the chart collapses into, is drawn as a
    // bare frame with no title bar or content.
    if (frame.height() < titleBarHeight * 2 || frame.width() < 40)
        return;
    const QRectF bar{frame.left(), frame.top(), frame.width(), titleBarHeight};
    painter.setPen(Qt::NoPen);
    painter.setBrush(c.titleBar);
    painter.drawRoundedRect(bar, 6, 6);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(c.ink);
    painter.drawText(bar.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
    const QRectF body = frame.adjusted(12, titleBarHeight + 12, -12, -12);
    if (chart) {
        drawChart(painter, body, c);
        return;
    }
    painter.setPen(QPen(c.faint, 4, Qt::SolidLine, Qt::RoundCap));
    // One faint line every 10 units until the body is full; every third line is shorter, so the
    // block reads as text.
    for (int i = 0; body.top() + 10 * i < body.bottom(); ++i) {
        const double width = body.width() * (i % 3 == 2 ? 0.55 : 0.9);
        const double y = body.top() + 10 * i + 2;
        painter.drawLine(QPointF(body.left(), y), QPointF(body.left() + width, y));
    }
}

void drawMini(QPainter& painter, const QRectF& frame, bool toolbar, const Colours& c) {
    painter.setPen(QPen(c.accent, 1.5));
    painter.setBrush(c.window);
    painter.drawRoundedRect(frame, 6, 6);
    drawChart(painter, frame.adjusted(10, frame.height() * 0.3, -10, -8), c);
    if (!toolbar)
        return;
    painter.setPen(Qt::NoPen);
    // Four toolbar dots 14 units apart. The third one, drawn in the accent colour, is the button
    // the resize gesture clicks.
    for (int i = 0; i < 4; ++i) {
        painter.setBrush(i == 2 ? c.accent : c.faint);
        painter.drawEllipse(QPointF(frame.left() + 10 + i * 14, frame.top() + 10), 4.5, 4.5);
    }
}

void drawMenu(QPainter& painter, QPointF below, double opening, const Colours& c) {
    // The menu unrolls downwards: its height is 70 × opening, and a row is drawn only once it
    // fits. At opening 0.5 the height is 35, so only the rows at 12 and 28 show.
    const QRectF menu{below.x() - 6, below.y() + 10, 96, 70 * opening};
    painter.setOpacity(opening);
    painter.setPen(QPen(c.deskEdge, 1));
    painter.setBrush(c.window);
    painter.drawRoundedRect(menu, 5, 5);
    painter.setPen(QPen(c.faint, 5, Qt::SolidLine, Qt::RoundCap));
    for (int row = 0; row < 4 && 12 + row * 16 < menu.height(); ++row) {
        const double y = menu.top() + 12 + row * 16;
        painter.drawLine(QPointF(menu.left() + 10, y),
                         QPointF(menu.left() + (row == 3 ? 84 : 50), y));
    }
    // Resets opacity, since the painter's state carries on into the next drawing.
    painter.setOpacity(1);
}

void drawPointer(QPainter& painter, QPointF tip, bool pressed, const Colours& c) {
    if (pressed) {
        painter.setPen(QPen(c.accent, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(tip, 11, 11);
    }
    QPainterPath arrow;
    arrow.moveTo(tip);
    arrow.lineTo(tip + QPointF(0, 17));
    arrow.lineTo(tip + QPointF(4.5, 13));
    arrow.lineTo(tip + QPointF(8, 20));
    arrow.lineTo(tip + QPointF(10.5, 19));
    arrow.lineTo(tip + QPointF(7, 12));
    arrow.lineTo(tip + QPointF(12.5, 12));
    arrow.closeSubpath();
    painter.setPen(QPen(Qt::white, 1.2));
    painter.setBrush(Qt::black);
    painter.drawPath(arrow);
}

// The 26-unit square covers the 22-unit press ring plus its pen, and the 14×22 box covers the
// arrow, which reaches 12.5×20 from its tip.
QRectF pointerArea(const SceneLayout& s) {
    const QRectF ring = around(s.pointer, 26);
    return ring.united(QRectF(s.pointer, QSizeF(14, 22)));
}

QPointF thirdButton(const QRectF& mini) {
    return {mini.left() + 10 + 2 * 14, mini.top() + 10};
}

} // namespace

// The resize case breaks out of the switch to the final return, so resize is also what any value
// not listed here gets.
SceneLayout layout(FeatureIllustrationKind kind, double progress) {
    switch (kind) {
    case FeatureIllustrationKind::create:
        return create(progress);
    case FeatureIllustrationKind::preview:
        return preview(progress);
    case FeatureIllustrationKind::interact:
        return interact(progress);
    case FeatureIllustrationKind::openOriginal:
        return openOriginal(progress);
    case FeatureIllustrationKind::resize:
        break;
    }
    return resize(progress);
}

// The stacking order is fixed: desk, notes window, chart (unless on top), mini window, preview,
// chart (if on top), pin button, menu, and the pointer last.
void paint(QPainter& painter, const SceneLayout& s, const SceneStyle& style) {
    const Colours c = colours(style.dark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(c.deskEdge, 1));
    painter.setBrush(c.desk);
    // The half-unit inset keeps the 1-wide edge of the desk inside sceneSize.
    painter.drawRoundedRect(QRectF(QPointF(), sceneSize).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    drawWindow(painter, notesHome, style.notesTitle, false, c);

    const auto drawChartWindow = [&] {
        if (s.chartOpacity <= 0)
            return;
        painter.setOpacity(s.chartOpacity);
        drawWindow(painter, s.chart, style.chartTitle, true, c);
        painter.setOpacity(1);
    };
    if (!s.chartOnTop)
        drawChartWindow();
    if (s.mini)
        drawMini(painter, *s.mini, s.miniToolbar, c);
    if (s.preview && s.previewOpacity > 0) {
        painter.setOpacity(s.previewOpacity);
        drawMini(painter, *s.preview, false, c);
        painter.setOpacity(1);
    }
    if (s.chartOnTop)
        drawChartWindow();
    // The button is skipped when its image is empty, for example before restyle has rendered it.
    if (s.buttonOpacity > 0 && !style.trigger.isNull()) {
        painter.setOpacity(s.buttonOpacity);
        painter.drawImage(around(buttonCentre, buttonSide), style.trigger);
        painter.setOpacity(1);
    }
    if (s.menuOpening > 0 && s.mini)
        drawMenu(painter, thirdButton(*s.mini), s.menuOpening, c);
    drawPointer(painter, s.pointer, s.pressed, c);
}

QRectF changedArea(const SceneLayout& before, const SceneLayout& after) {
    // Identical layouts give an empty rectangle, which the view takes as nothing to repaint.
    if (before == after)
        return {};
    QRectF area;
    // Both moments are counted, because each moving thing has to be cleared where it was and drawn
    // where it now is.
    for (const SceneLayout* s : {&before, &after}) {
        area |= pointerArea(*s);
        if (s->buttonOpacity > 0)
            area |= around(buttonCentre, buttonSide);
        if (s->mini)
            area |= *s->mini;
        if (s->preview)
            area |= *s->preview;
        if (s->menuOpening > 0 && s->mini)
            area |= QRectF(thirdButton(*s->mini), QSizeF(96, 90)).translated(-6, 0);
    }
    // The chart window counts only when it moves, fades or changes place in the stack.
    if (before.chart != after.chart || before.chartOpacity != after.chartOpacity ||
        before.chartOnTop != after.chartOnTop)
        area |= before.chart.united(after.chart);
    // Antialiased edges and pens reach a little outside the shapes.
    return area.adjusted(-3, -3, 3, 3);
}

} // namespace quillet::OnboardingScene
