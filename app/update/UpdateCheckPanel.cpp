#include "app/update/UpdateCheckPanel.h"

#include <QCloseEvent>

namespace quillet {

UpdateCheckPanel::UpdateCheckPanel()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowStaysOnTopHint) {
    // Closing hides the window; the controller keeps it for the next time.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The window is not the last one keeping the application alive: Quillet is a tray
    // program, closing this window must never end it.
    setAttribute(Qt::WA_QuitOnClose, false);
}

void UpdateCheckPanel::closeEvent(QCloseEvent* event) {
    event->accept();
    if (onClosed)
        onClosed();
}

} // namespace quillet
