// The mark a mini window shows over its last picture while the source cannot be seen: a small
// pill in the bottom-left corner with a glyph and a short text ("minimised", "on another
// desktop"), drawn in the appearance's colours (a dark pill in dark mode, a light one in light
// mode) with an amber glyph in both. Hidden while the source is live. It takes no pointer
// input, so presses and hover reach the mini window beneath.
#pragma once

#include "core/sourcetracking/SourceWindowState.h"

#include <QSize>
#include <QString>
#include <QWidget>

namespace quillet {

class SourceStateMarkView : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 22;
    // From the mini window's bottom-left corner.
    static constexpr int margin = 8;
    static constexpr int glyphSide = 12;
    static QColor glyphColour() { return QColor(245, 166, 35); }

    explicit SourceStateMarkView(QWidget* parent = nullptr);

    // Shows the state's mark, or hides it for live.
    void setState(SourceWindowState state);
    SourceWindowState state() const { return current; }
    // The text in the current language, also as the accessible name.
    void refreshLanguage();
    QString text() const { return label; }

    // Where the pill goes in a view of `viewSize`: its corner, as wide as its text needs and
    // no wider than the view allows.
    QRect placeIn(QSize viewSize) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SourceWindowState current = SourceWindowState::live;
    QString label;
};

} // namespace quillet
