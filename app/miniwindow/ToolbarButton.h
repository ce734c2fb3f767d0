// A toolbar icon button of the mini window, drawn with the painter (white strokes on the
// toolbar's dark strip) so it looks the same under every icon theme.
#pragma once

#include <QAbstractButton>

namespace quillet {

class ToolbarButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Glyph {
        close,
        // An arrow leaving a box: bring the original application forward.
        openApplication,
    };

    static constexpr int width = 22;
    static constexpr int height = 21;

    ToolbarButton(Glyph glyph, QWidget* parent = nullptr);

    Glyph glyph() const { return kind; }
    QSize sizeHint() const override { return {width, height}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Glyph kind;
    bool hovered = false;
};

} // namespace quillet
