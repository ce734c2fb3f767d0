#include "app/miniwindow/MiniWindowPanel.h"

#include "app/catalog/WindowPresentationLevels.h"

#include <QCloseEvent>

namespace quillet {

MiniWindowPanel::MiniWindowPanel() {
    WindowPresentationLevels::setLevel(*this, WindowPresentationLevels::mini);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Outside the rounded corners the desktop shows through (with a compositing manager).
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void MiniWindowPanel::setContentView(QWidget* view) {
    delete content;
    content = view;
    content->setParent(this);
    content->setGeometry(rect());
    content->show();
}

void MiniWindowPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (content)
        content->setGeometry(rect());
    if (onResized)
        onResized();
}

void MiniWindowPanel::closeEvent(QCloseEvent* event) {
    // The panel only ever hides; its owner decides what closing means.
    event->ignore();
    if (onCloseRequested)
        onCloseRequested();
}

} // namespace quillet
