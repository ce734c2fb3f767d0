// Modal alerts and the beep of the application controller, as values, so the code that decides what
// an alert says and what its buttons do can be run without a person to click.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace quillet {

struct AlertContent {
    QString message;
    QString informativeText;
    // Left to right in reading order; the first is the default.
    QStringList buttons;
};

// Shows the alert and returns the index of the chosen button; -1 when it was dismissed.
using AlertRunner = std::function<int(const AlertContent&)>;

// An informational QMessageBox, brought to the front of the desktop and run modally.
int runModalAlert(const AlertContent& content);

// The system beep: the answer to a request that cannot be carried out.
void playSystemBeep();

} // namespace quillet
