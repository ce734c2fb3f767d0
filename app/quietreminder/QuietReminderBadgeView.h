// The quiet reminder's badge: a dark rounded card with a green checkmark in a circle and the
// text "画面已静止" below it, shown in the middle of a mini window whose picture has stayed
// still. It takes no pointer input at all, so presses and hover reach the mini window beneath.
// Hidden until the quiet reminder shows it.
#pragma once

#include <QColor>
#include <QSize>
#include <QWidget>

namespace quillet {

class BadgeHint;

class QuietReminderBadgeView : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 78;
    static constexpr int minimumWidth = 120;
    static constexpr int maximumWidth = 190;
    static constexpr int cornerRadius = 14;
    static constexpr int checkmarkSide = 30;
    // The checkmark's green.
    static QColor checkmarkColour() { return QColor::fromRgbF(0.42f, 0.85f, 0.56f); }

    explicit QuietReminderBadgeView(QWidget* parent = nullptr);

    // The badge's size in a view of `viewSize`: 24 narrower than the view within 120 ... 190,
    // 78 high.
    static QSize sizeIn(QSize viewSize);
    // The hint in the current language, also as the accessible name.
    void refreshLanguage();
    QString hintText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BadgeHint* hint;
};

} // namespace quillet
