// A small spinning progress indicator: twelve spokes that fade around a circle. The timer
// runs only while it spins.
#pragma once

#include <QTimer>
#include <QWidget>

namespace quillet {

class UpdateSpinner final : public QWidget {
    Q_OBJECT
public:
    explicit UpdateSpinner(QWidget* parent = nullptr);

    void start();
    void stop();
    bool isSpinning() const { return timer.isActive(); }

    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer timer;
    int step = 0;
};

} // namespace quillet
