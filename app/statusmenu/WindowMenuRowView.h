// One window of the status menu's list: the owner's icon (or, once it has arrived, a still
// thumbnail of the window), the window's label and a pin symbol. The row takes every click
// inside it itself and reports a release inside it through onActivate; it highlights while
// the pointer is over it, or while the menu's keyboard selection is on it.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quillet {

class WindowMenuRowView : public QWidget {
public:
    static constexpr QSize rowSize{450, 60};
    static constexpr QSize thumbnailSize{84, 46};
    static constexpr QSize iconSize{30, 30};
    static constexpr QSize pinSize{17, 17};

    WindowMenuRowView(const QString& title, std::optional<QImage> appIcon,
                      QWidget* parent = nullptr);

    // Replaces the icon with a thumbnail picture (already framed, thumbnailSize points).
    void setThumbnail(const QImage& thumbnail);
    bool hasThumbnail() const { return showsThumbnail; }

    bool isHighlighted() const { return highlighted; }
    void setHighlighted(bool highlighted);

    QLabel* thumbnailView() const { return thumbnail; }
    QLabel* titleLabel() const { return title; }
    QLabel* pinIcon() const { return pin; }
    // The title as the label shows it now, shortened to fit.
    QString visibleTitle() const;

    std::function<void()> onActivate;

    QSize sizeHint() const override { return rowSize; }
    QSize minimumSizeHint() const override { return rowSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layoutSubviews();
    void updateColours();
    void updatePicture();

    QLabel* thumbnail;
    QLabel* title;
    QLabel* pin;
    QString fullTitle;
    // The application icon, then the thumbnail; nothing when neither is known.
    std::optional<QImage> picture;
    bool showsThumbnail = false;
    bool highlighted = false;
};

} // namespace quillet
