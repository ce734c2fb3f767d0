// The window of the enlarged preview: a frameless tool window that floats at the preview level
// (below every mini window), shows without activating the application and never takes the
// focus. Its one child, the preview view, fills it. The window manager's close request only
// hides it: its owner decides when it goes.
#pragma once

#include <QWidget>

namespace quillet {

class InteractivePreviewPanel : public QWidget {
    Q_OBJECT

public:
    InteractivePreviewPanel();

    // Takes `content` over and lets it fill the panel.
    void setContentView(QWidget* content);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* content = nullptr;
};

} // namespace quillet
