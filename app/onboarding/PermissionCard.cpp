/*
 * Builds a card from title, detail, status and reason labels plus an action button, laid out in a
 * two-column grid: text on the left, status and button right-aligned on the right. setAuthorized
 * is the one method that changes the status text and colour, the button and the reasons. The
 * constructor calls it, so a new card starts as not granted. paintEvent draws the rounded outline
 * behind the child widgets.
 */
#include "app/onboarding/PermissionCard.h"

#include "app/localization/L10n.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace quillet {

PermissionCard::PermissionCard(const QString& title, const QString& detail, QWidget* parent)
    : QWidget(parent) {
    titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("cardTitle"));
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    auto* detailLabel = new QLabel(detail);
    detailLabel->setObjectName(QStringLiteral("cardDetail"));
    detailLabel->setWordWrap(true);
    detailLabel->setForegroundRole(QPalette::PlaceholderText);
    statusLabel = new QLabel;
    statusLabel->setObjectName(QStringLiteral("status"));
    // The status reuses the bold font of the title.
    statusLabel->setFont(bold);
    reasonLabel = new QLabel;
    reasonLabel->setObjectName(QStringLiteral("reasons"));
    reasonLabel->setWordWrap(true);
    // Reasons can be selected with the mouse so they can be copied.
    reasonLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QLabel* label : {titleLabel, detailLabel, reasonLabel})
        label->setTextFormat(Qt::PlainText);
    action = new QPushButton;
    action->setObjectName(QStringLiteral("permissionButton"));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setHorizontalSpacing(16);
    layout->addWidget(titleLabel, 0, 0);
    layout->addWidget(detailLabel, 1, 0);
    layout->addWidget(reasonLabel, 2, 0);
    layout->addWidget(statusLabel, 0, 1, Qt::AlignRight);
    layout->addWidget(action, 1, 1, Qt::AlignRight);
    // Only column 0 stretches, so column 1 is just as wide as the status and button need.
    layout->setColumnStretch(0, 1);
    setAuthorized(false);
}

void PermissionCard::setAuthorized(bool granted, const QStringList& reasons) {
    statusLabel->setText(L10n::text(granted ? message("已授权") : message("未授权")));
    // Copies the label's palette and changes only its text colour: green when granted, red
    // otherwise.
    QPalette colours = statusLabel->palette();
    colours.setColor(QPalette::WindowText,
                     granted ? QColor(0x2e, 0xa0, 0x43) : QColor(0xd9, 0x3a, 0x30));
    statusLabel->setPalette(colours);
    action->setText(L10n::text(granted ? message("已完成") : message("去开启")));
    action->setEnabled(!granted);
    // One reason per line, so two reasons give two lines. The text is set even when the label is
    // hidden, so reasons() still returns it for a granted card that was passed reasons.
    reasonLabel->setText(reasons.join(QLatin1Char('\n')));
    reasonLabel->setVisible(!granted && !reasons.isEmpty());
}

QString PermissionCard::title() const {
    return titleLabel->text();
}

QString PermissionCard::status() const {
    return statusLabel->text();
}

QString PermissionCard::reasons() const {
    return reasonLabel->text();
}

void PermissionCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(palette().color(QPalette::Base));
    // Insetting by half a pixel puts the one-pixel pen on pixel centres inside the widget, so the
    // border is neither blurred nor clipped at the edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace quillet
