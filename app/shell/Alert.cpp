/*
 * Runs an informational message box modally, with every button in the accept role and the first as
 * the default, raised, activated and kept on top. It returns the clicked button's index in the
 * list. The beep is passed straight to the application.
 */
#include "app/shell/Alert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace quillet {

int runModalAlert(const AlertContent& content) {
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    box.setText(content.message);
    box.setInformativeText(content.informativeText);
    std::vector<QAbstractButton*> buttons;
    for (const QString& title : content.buttons)
        buttons.push_back(box.addButton(title, QMessageBox::AcceptRole));
    if (!buttons.empty())
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
    // A tray application has no window in front: the alert must come forward by itself.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    // A close without any listed button matches none of them and gives -1; with buttons A and B,
    // clicking B gives 1.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return static_cast<int>(i);
    return -1;
}

void playSystemBeep() {
    QApplication::beep();
}

} // namespace quillet
