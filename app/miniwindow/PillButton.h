// A toolbar button of the mini window that shows a value (scale, frame rate, opacity) as
// white text on a light rounded pill, and opens that value's menu.
#pragma once

#include <QAbstractButton>

namespace quillet {

class PillButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int height = 24;

    explicit PillButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quillet
