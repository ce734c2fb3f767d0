// The picture of a mini window (and, later, of its preview): the latest captured frame,
// scaled to fit and letter-boxed on black, or a short status text in its place ("等待画面…"
// until the first frame, or an error drawn in red over the last picture). The status text
// is kept as a message and drawn again in the new language when the language changes.
#pragma once

#include "core/localization/LocalizedMessage.h"
#include "core/notifications/NotificationCenter.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QPainter;

namespace quillet {

class FrameView : public QWidget {
    Q_OBJECT

public:
    explicit FrameView(QWidget* parent = nullptr);

    // Shows a frame: the status text is hidden and the error state cleared; the status
    // message itself is kept.
    void showImage(const QImage& image);
    // Shows `message` in red over the last picture.
    void showError(LocalizedMessage message);
    // Draws the status message again in the current language.
    void languageChanged();
    // Rounds the corners (nothing is drawn outside them) and draws a border inside the edge.
    void setShape(double cornerRadius, const QColor& borderColour, double borderWidth);

    bool isShowingError() const { return showingError; }
    bool hasImage() const { return !image.isNull(); }
    const QImage& currentImage() const { return image; }
    const LocalizedMessage& statusMessage() const { return status; }
    QLabel& placeholder() const { return *label; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where the image goes: its shape, as large as the view allows, centred.
    QRect imageRect() const;
    void drawImage(QPainter& painter);

    LocalizedMessage status;
    QImage image;
    // The image scaled for the current view size; scaled again only when either changes.
    QImage scaled;
    qint64 scaledKey = 0;
    QLabel* label;
    bool showingError = false;
    double radius = 0;
    QColor border;
    double borderWidth = 0;
    NotificationCenter::Observation languageObserver;
};

} // namespace quillet
