// The content of a mini window whose source window is not open yet: the application's icon
// and name, the words "waiting for its window", and a close button. It can be dragged like
// a mini window.
#pragma once

#include <QIcon>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quillet {

class ToolbarButton;

class WaitingPinView : public QWidget {
    Q_OBJECT

public:
    WaitingPinView(const QIcon& icon, const QString& applicationName, QWidget* parent = nullptr);

    // Draws the state line in the current language.
    void languageChanged();
    QString stateText() const;
    QString applicationName() const;

    std::function<void()> onClose;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* iconLabel;
    QLabel* nameLabel;
    QLabel* stateLabel;
    ToolbarButton* closeButton;
    // Where the pointer grabbed the panel, relative to its corner, while it is dragged.
    std::optional<QPoint> dragOffset;
};

} // namespace quillet
