// The guide's top-level window and its small painted parts: a soft background and the row of
// page dots. Closing the window only hides it.
#pragma once

#include <QWidget>

namespace quillet {

class OnboardingWindow final : public QWidget {
    Q_OBJECT

public:
    OnboardingWindow();

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One dot per page; the current page's is drawn wider and in the accent colour.
class OnboardingPageDots final : public QWidget {
    Q_OBJECT

public:
    OnboardingPageDots(int count, QWidget* parent = nullptr);

    void setSelected(int index);
    int selected() const { return current; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int count;
    int current = 0;
};

} // namespace quillet
