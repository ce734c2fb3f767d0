/*
 * Sets the preview window up so that it sits at the preview level, appears without activating and
 * never takes focus, and keeps its single content view sized to it. A close request only hides it.
 */
#include "app/preview/InteractivePreviewPanel.h"

#include "app/catalog/WindowPresentationLevels.h"

#include <QCloseEvent>

namespace quillet {

InteractivePreviewPanel::InteractivePreviewPanel() {
    WindowPresentationLevels::setLevel(*this, WindowPresentationLevels::preview);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Outside the rounded corners the desktop shows through (with a compositing manager).
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void InteractivePreviewPanel::setContentView(QWidget* view) {
    // Replacing the content deletes the previous view, so no caller may keep using it.
    delete content;
    content = view;
    content->setParent(this);
    content->setGeometry(rect());
    content->show();
}

void InteractivePreviewPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (content)
        content->setGeometry(rect());
}

void InteractivePreviewPanel::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the widget alive; hiding it lets the owner show it again.
    event->ignore();
    hide();
}

} // namespace quillet
