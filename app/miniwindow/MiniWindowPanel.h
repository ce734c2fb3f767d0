// The mini window itself: a frameless tool window that floats above other windows at the
// mini level, shows without activating the application and never takes the focus. Its one
// child, the content view, fills it. It tells its owner when it was resized and when the
// window manager asked it to close.
#pragma once

#include <QWidget>

#include <functional>

namespace quillet {

class MiniWindowPanel : public QWidget {
    Q_OBJECT

public:
    MiniWindowPanel();

    // Takes `content` over and lets it fill the panel.
    void setContentView(QWidget* content);
    QWidget* contentView() const { return content; }

    std::function<void()> onResized;
    // The window manager (or a pager) asked the panel to close.
    std::function<void()> onCloseRequested;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* content = nullptr;
};

} // namespace quillet
