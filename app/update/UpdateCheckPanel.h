// The update check window's top-level widget: a fixed-size, always-on-top window with a
// title bar and a close box, kept (hidden) when closed. It reports every close, by the close
// box or in code, through onClosed.
#pragma once

#include <QWidget>

#include <functional>

namespace quillet {

class UpdateCheckPanel final : public QWidget {
    Q_OBJECT
public:
    UpdateCheckPanel();

    std::function<void()> onClosed;

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace quillet
