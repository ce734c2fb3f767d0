// Builds one page of the settings window into an empty document widget: headings that each
// start a card, rows of icon, title, detail and control in the current card, and notes.
#pragma once

#include "core/localization/LocalizedMessage.h"

#include <QColor>
#include <QString>

#include <optional>
#include <string_view>

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace quillet {

class SettingsPage {
public:
    // `document` must have no layout yet; the page gives it one.
    explicit SettingsPage(QWidget& document);

    void addHeading(const QString& title, const QString& subtitle = {});
    // Appends a row to the current card (a card of its own when no heading came first). The
    // row is named "row-" followed by the control's name; its detail label is "detail".
    // `below`, when given, sits under the detail.
    QWidget* addRow(std::string_view iconName, const QColor& tint, const QString& title,
                    const QString& detail, QWidget* control, QWidget* below = nullptr);
    // A small note under the current card.
    QLabel* addFootnote(const QString& text, const QString& id = {});
    // Ends the page: whatever room is left goes below the cards.
    void finish();

private:
    QWidget& document;
    QVBoxLayout* column = nullptr;
    QFrame* card = nullptr;
    QVBoxLayout* cardRows = nullptr;
};

} // namespace quillet
