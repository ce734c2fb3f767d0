/*
 * Builds the content of a waiting pin: a column with the close button at the top right, then the
 * application's icon (or a letter tile when the icon is null), its name in bold and a localized
 * state line, centered between stretches. The close button only forwards to onClose, so the owner
 * decides what closing does. languageChanged fills the state line at construction and has to be
 * called again whenever the language changes. The view paints its own dark rounded background with
 * a dashed edge and lets the pointer drag its top-level window.
 */
#include "app/pinmemory/WaitingPinView.h"

#include "app/localization/L10n.h"
#include "app/miniwindow/ToolbarButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

namespace quillet {

namespace {

// Both the size the icon is rendered at and the side of the letter tile, in pixels.
constexpr int waitingIconSize = 48;
constexpr double waitingCornerRadius = 10;

// An application the icon theme does not know gets the first letter of its name.
QPixmap letterIcon(const QString& name) {
    // For the name "terminal" the tile shows "T"; for an empty name, left(1) is empty and only the
    // rounded tile is drawn.
    QPixmap pixmap(waitingIconSize, waitingIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(90, 110, 160));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, waitingIconSize, waitingIconSize), 10, 10);
    QFont font = painter.font();
    // Half the tile, 24 px for the 48 px tile, so one capital fits with room around it.
    font.setPixelSize(waitingIconSize / 2);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, waitingIconSize, waitingIconSize), Qt::AlignCenter,
                     name.left(1).toUpper());
    return pixmap;
}

} // namespace

WaitingPinView::WaitingPinView(const QIcon& icon, const QString& name, QWidget* parent)
    : QWidget(parent), iconLabel(new QLabel), nameLabel(new QLabel(name)), stateLabel(new QLabel),
      closeButton(new ToolbarButton(ToolbarButton::Glyph::close)) {
    iconLabel->setObjectName(QStringLiteral("icon"));
    nameLabel->setObjectName(QStringLiteral("name"));
    stateLabel->setObjectName(QStringLiteral("state"));
    closeButton->setObjectName(QStringLiteral("close"));
    // A null icon falls back to the letter tile; any other icon is rendered at 48 by 48.
    iconLabel->setPixmap(icon.isNull() ? letterIcon(name)
                                       : icon.pixmap(waitingIconSize, waitingIconSize));
    iconLabel->setAlignment(Qt::AlignCenter);
    // Only the name and state lines wrap, so a long name breaks over lines instead of widening the
    // panel.
    for (QLabel* label : {nameLabel, stateLabel}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: white;"));
    }
    QFont bold = nameLabel->font();
    bold.setBold(true);
    nameLabel->setFont(bold);

    // The stretch before the button pushes the close button to the right edge of the top row.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addStretch();
    top->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 10);
    layout->addLayout(top);
    // The stretches above and below keep the icon, name and state centered in whatever height the
    // panel gets.
    layout->addStretch();
    layout->addWidget(iconLabel);
    layout->addWidget(nameLabel);
    layout->addWidget(stateLabel);
    layout->addStretch();

    // onClose is looked up at click time, so the owner may set it after construction.
    connect(closeButton, &QAbstractButton::clicked, this, [this] {
        if (onClose)
            onClose();
    });
    // Fills the state line now; without this call it would stay empty until the first language
    // change.
    languageChanged();
}

void WaitingPinView::languageChanged() {
    stateLabel->setText(L10n::text(message("等待窗口出现")));
}

QString WaitingPinView::stateText() const {
    return stateLabel->text();
}

QString WaitingPinView::applicationName() const {
    return nameLabel->text();
}

void WaitingPinView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Inset by half a pixel so the 1 px dashed outline lies on whole pixels instead of being cut
    // off at the widget's edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), waitingCornerRadius,
                         waitingCornerRadius);
    painter.fillPath(shape, QColor(40, 40, 44, 235));
    painter.setPen(QPen(QColor(255, 255, 255, 60), 1, Qt::DashLine));
    painter.drawPath(shape);
}

void WaitingPinView::mousePressEvent(QMouseEvent* event) {
    // The offset is the pointer's distance from the top-level window's corner in global
    // coordinates: a window at (100, 200) pressed at (130, 215) gives (30, 15). Other buttons set
    // no offset and so never drag.
    if (event->button() == Qt::LeftButton)
        dragOffset = event->globalPosition().toPoint() - window()->pos();
}

void WaitingPinView::mouseMoveEvent(QMouseEvent* event) {
    // Keeps the grabbed point under the pointer: with the offset (30, 15), the pointer at (400,
    // 300) puts the corner at (370, 285). Moves without a left press do nothing.
    if (dragOffset)
        window()->move(event->globalPosition().toPoint() - *dragOffset);
}

void WaitingPinView::mouseReleaseEvent(QMouseEvent*) {
    // A release of any button ends the drag.
    dragOffset.reset();
}

} // namespace quillet
