// The picture of a mini window and of its enlarged preview: the latest captured frame,
// letter-boxed on black, or a short status text in its place ("等待画面…" until the first
// frame, or an error drawn in red over the last picture). The status text is kept as a
// message and drawn again in the new language when the language changes.
//
// Frames arrive at the size they are shown at (pixelBox(), fitted to the frame's shape), so a
// paint is one pixel-for-pixel blit. A frame of another size, the last one while the view is
// being resized, is stretched cheaply (nearest pixel) until one of the new size arrives; it is
// never smoothed here. The rounded corners and the border cost the same whatever the size:
// their four corner tiles are made once per size and drawn over the picture's corners, and
// the straight parts of the border are four thin fills.
//
// While nothing else is drawn over the picture, the capture thread may draw frames into the
// view's window itself (presentationTarget() says where, and what the corners and the border
// change); such a frame is only kept here (keepPresentedImage), for the next paint.
#pragma once

#include "core/geometry/Size.h"
#include "core/localization/LocalizedMessage.h"
#include "core/notifications/NotificationCenter.h"
#include "platform/FramePresentation.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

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
    // Keeps a frame that was drawn into the view's window already, as presentationTarget()
    // said, without painting it; it counts as painted.
    void keepPresentedImage(const QImage& image);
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

    // The whole device pixels the view covers: the box frames should be made to fit.
    Size pixelBox() const;
    // Where the current frame goes, in device pixels of the view; empty without one.
    QRect imagePixelRect() const;
    // Frames drawn so far: paints that showed a frame not drawn before.
    std::uint64_t paintedFrames() const { return framesPainted; }
    // Called after a paint that drew a new frame.
    std::function<void()> onFramePainted;

    // Where frames of the current frame's size may be drawn into the view's window without
    // Qt: the window, the view's top-left in its device pixels, the picture's size, and the
    // corners and border as patches over it.
    struct PresentationTarget {
        WindowId window = 0;
        QPoint origin;
        QSize size;
        std::shared_ptr<const FramePatches> patches;
        friend bool operator==(const PresentationTarget&, const PresentationTarget&) = default;
    };
    // Only while the view is shown in an exposed window, shows a frame that fills it at its
    // pixel size, and neither its status text nor any other widget beside it is shown (what
    // could be drawn over the picture). Frames are drawn over black, as the view paints them.
    std::optional<PresentationTarget> presentationTarget();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The corner tiles for the current shape: for each corner, the rounded outline's coverage
    // (kept where it covers, cut away where it does not) and the border's arc. Made again only
    // when the shape, the pixel ratio or the radius a small view allows changes.
    struct Corners {
        double rounded = -1;
        qreal ratio = 0;
        // The side of a tile in device pixels.
        int radius = 0;
        std::array<QImage, 4> masks;
        std::array<QImage, 4> arcs;
    };
    void drawPicture(QPainter& painter);
    void drawCornersAndBorder(QPainter& painter);
    // The current frame is on screen: counted once however often it is drawn.
    void countPainted();
    const Corners& corners();
    // What drawCornersAndBorder() does to a picture of `pixels`, made once per size and shape.
    std::shared_ptr<const FramePatches> patchesFor(QSize pixels);

    LocalizedMessage status;
    QImage image;
    qint64 paintedKey = 0;
    std::uint64_t framesPainted = 0;
    QLabel* label;
    bool showingError = false;
    double radius = 0;
    QColor border;
    double borderWidth = 0;
    Corners cornerTiles;
    std::shared_ptr<const FramePatches> patches;
    QSize patchedSize;
    qreal patchedRatio = 0;
    NotificationCenter::Observation languageObserver;
};

} // namespace quillet
