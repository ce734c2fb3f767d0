/*
 * Lays out one settings page as a single vertical column on the document widget, appending each
 * item in the order it is added. A heading closes the current card, so the next row opens a new
 * framed card. Rows stack inside that card, with a divider between neighbouring rows. Footnotes go
 * into the column after the card. finish, called last, adds a stretch so the cards stay at the
 * top.
 */
#include "app/settings/SettingsPage.h"

#include "app/settings/SettingsControls.h"
#include "app/settings/SettingsIcon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillet {

using namespace SettingsLayout;

// Constructing the layout with the document as parent installs it on the document, which is why
// the document must have no layout yet.
SettingsPage::SettingsPage(QWidget& document) : document(document) {
    column = new QVBoxLayout(&document);
    column->setContentsMargins(pageInset, pageInset, pageInset, pageInset);
    column->setSpacing(8);
}

void SettingsPage::addHeading(const QString& title, const QString& subtitle) {
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("heading"));
    QFont font = heading->font();
    // The heading's point size is 1.25 times the default, so 10 pt becomes 12.5 pt.
    font.setPointSizeF(font.pointSizeF() * 1.25);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    heading->setWordWrap(true);
    // The extra gap goes only between a heading and whatever came before it, so the first heading
    // sits at the page inset.
    if (column->count() > 0)
        column->addSpacing(10);
    column->addWidget(heading);
    if (!subtitle.isEmpty()) {
        auto* below = new QLabel(subtitle);
        below->setObjectName(QStringLiteral("subtitle"));
        below->setWordWrap(true);
        below->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(below);
    }
    // Clearing the card makes the next addRow open a new card under this heading.
    card = nullptr;
}

QWidget* SettingsPage::addRow(std::string_view iconName, const QColor& tint, const QString& title,
                              const QString& detail, QWidget* control, QWidget* below) {
    // The card is created on the first row after a heading, or on the first row of a page that has
    // no heading.
    if (!card) {
        card = new QFrame;
        card->setObjectName(QStringLiteral("card"));
        card->setFrameShape(QFrame::StyledPanel);
        card->setAutoFillBackground(true);
        card->setBackgroundRole(QPalette::Base);
        cardRows = new QVBoxLayout(card);
        cardRows->setContentsMargins(cardInset, 6, cardInset, 6);
        cardRows->setSpacing(0);
        column->addWidget(card);
    }
    auto* row = new QWidget;
    // With no control, the row is named just "row-".
    row->setObjectName(QStringLiteral("row-") + (control ? control->objectName() : QString()));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 8);
    line->setSpacing(iconGap);

    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("icon"));
    icon->setFixedSize(iconSize, iconSize);
    // The icon is rendered to a 32 px pixmap, and QIcon picks the best of its sizes for that
    // request.
    icon->setPixmap(settingsIcon(iconName, tint, title).pixmap(iconSize, iconSize));
    line->addWidget(icon, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setWordWrap(true);
    QFont bold = titleLabel->font();
    bold.setWeight(QFont::Medium);
    titleLabel->setFont(bold);
    auto* detailLabel = new QLabel(detail);
    detailLabel->setObjectName(QStringLiteral("detail"));
    detailLabel->setWordWrap(true);
    detailLabel->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(titleLabel);
    texts->addWidget(detailLabel);
    if (below)
        texts->addWidget(below);
    line->addLayout(texts, 1);
    if (control)
        line->addWidget(control, 0, Qt::AlignVCenter | Qt::AlignRight);

    // The count includes the rows and dividers already in the card, so a divider comes before
    // every row except the first.
    if (cardRows->count() > 0) {
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        divider->setForegroundRole(QPalette::Mid);
        cardRows->addWidget(divider);
    }
    cardRows->addWidget(row);
    return row;
}

// The card is not cleared here, so a row added after a footnote without a new heading joins the
// card above the note.
QLabel* SettingsPage::addFootnote(const QString& text, const QString& id) {
    auto* note = new QLabel(text);
    note->setObjectName(id.isEmpty() ? QStringLiteral("footnote") : id);
    note->setWordWrap(true);
    QFont small = note->font();
    // The note uses 0.9 times the default point size.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    note->setFont(small);
    note->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(note);
    return note;
}

// The stretch takes all leftover height, keeping the cards packed at the top.
void SettingsPage::finish() {
    column->addStretch(1);
}

} // namespace quillet
