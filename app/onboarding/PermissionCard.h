// One capability on the guide's permission page: a rounded card with a title, what the
// capability is for, its state ("granted" in green, "not granted" in red) with why it is
// missing, and the button that asks for it.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace quillet {

class PermissionCard final : public QWidget {
    Q_OBJECT

public:
    PermissionCard(const QString& title, const QString& detail, QWidget* parent = nullptr);

    // Granted: "已授权", button "已完成" and disabled; missing: "未授权", button "去开启" and
    // enabled, with `reasons` below.
    void setAuthorized(bool granted, const QStringList& reasons = {});

    QPushButton& button() { return *action; }
    QString title() const;
    QString status() const;
    QString reasons() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* titleLabel = nullptr;
    QLabel* statusLabel = nullptr;
    QLabel* reasonLabel = nullptr;
    QPushButton* action = nullptr;
};

} // namespace quillet
