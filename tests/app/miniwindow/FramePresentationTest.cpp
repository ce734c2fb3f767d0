// Frames the capture thread draws into a mini window's window itself: when the picture offers
// that, that the corners and border it is given look as Qt paints them, and how the mini
// window hands the target to its stream, withdraws it and repairs what a late frame covered.
#include "app/miniwindow/FloatingWindowController.h"
#include "app/miniwindow/FrameView.h"
#include "app/miniwindow/MiniWindowView.h"
#include "tests/app/miniwindow/MiniWindowTestSupport.h"

#include <QLabel>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace quillet {
namespace {

// Every pixel different, so a patch applied to the wrong pixel or channel shows.
QImage everyPixelDifferent(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x + y * 3) % 256));
    return image;
}

QImage filledImage(QRgb colour, QSize size, QImage::Format format = QImage::Format_RGB32) {
    QImage image(size, format);
    image.fill(colour);
    return image;
}

// A shown window holding a picture and, beside it, one widget that may cover it.
struct ShownPicture {
    QWidget window;
    FrameView* view = new FrameView(&window);
    QWidget* overlay = new QWidget(&window);

    explicit ShownPicture(QSize size, QPoint at = {}) {
        window.resize(size + QSize(at.x(), at.y()));
        view->setGeometry(QRect(at, size));
        overlay->setGeometry(0, 0, 20, 20);
        overlay->hide();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

TEST(FramePresentationTargetTest, OfferedOnlyWhileAFrameFillsTheViewUncovered) {
    const QSize size(160, 90);
    const struct {
        const char* name;
        std::function<void(ShownPicture&)> change;
        bool offered;
    } cases[] = {
        {"a frame of the view's size", [](ShownPicture&) {}, true},
        {"no frame yet", [](ShownPicture& s) { s.view->showImage({}); }, false},
        {"a widget beside it shows", [](ShownPicture& s) { s.overlay->show(); }, false},
        {"an error shows", [](ShownPicture& s) { s.view->showError(message("关闭")); }, false},
        {"a frame with transparency, drawn over black",
         [size](ShownPicture& s) {
             s.view->showImage(filledImage(0x80800000, size, QImage::Format_ARGB32_Premultiplied));
         },
         true},
        {"the last frame of another size",
         [](ShownPicture& s) {
             s.view->showImage(everyPixelDifferent({80, 45}));
         },
         false},
        {"a frame of another shape, letter-boxed",
         [](ShownPicture& s) {
             s.view->showImage(everyPixelDifferent({90, 90}));
         },
         false},
        {"the window is hidden", [](ShownPicture& s) { s.window.hide(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShownPicture shown(size);
        shown.view->showImage(everyPixelDifferent(size));
        c.change(shown);
        const auto target = shown.view->presentationTarget();
        ASSERT_EQ(target.has_value(), c.offered);
        if (!target)
            continue;
        EXPECT_EQ(target->window, WindowId(shown.window.windowHandle()->winId()));
        EXPECT_EQ(target->origin, QPoint(0, 0));
        EXPECT_EQ(target->size, size);
        ASSERT_NE(target->patches, nullptr);
    }
}

TEST(FramePresentationTargetTest, TheOriginIsWhereTheViewSitsInItsWindow) {
    ShownPicture shown({120, 80}, {7, 30});
    shown.view->showImage(everyPixelDifferent({120, 80}));
    const auto target = shown.view->presentationTarget();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->origin, QPoint(7, 30));
}

// What the view paints, as a premultiplied picture: transparent where the corners are cut.
QImage paintedByQt(FrameView& view) {
    QImage canvas(view.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    view.render(&canvas);
    return canvas;
}

// The frame as a stream holds it.
PixelImage pixelImage(const QImage& image) {
    const bool translucent = image.hasAlphaChannel();
    const QImage source = image.convertToFormat(translucent ? QImage::Format_ARGB32_Premultiplied
                                                            : QImage::Format_RGB32);
    auto made =
        PixelImage::allocate(source.width(), source.height(),
                             translucent ? PixelFormat::bgra32Premultiplied : PixelFormat::bgrx32);
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(made.bytes + made.image.stride * std::size_t(y), source.constScanLine(y),
                    std::size_t(source.width()) * 4);
    return made.image;
}

// Half transparent, and every pixel different.
QImage translucentPixels(QSize size) {
    QImage image = everyPixelDifferent(size).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (image.pixel(x, y) & 0xffffff) | (QRgb((x * 3 + y) % 256) << 24));
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(FramePresentationTargetTest, TheStreamDrawsWhatThePaintDraws) {
    const struct {
        QSize size;
        double radius;
        QColor border;
        double borderWidth;
        bool translucent;
    } shapes[] = {
        {{120, 80}, 12, QColor(90, 90, 90), 1, false},
        {{97, 55}, 12, QColor(40, 200, 90, 160), 2, false},
        {{30, 20}, 12, QColor(255, 255, 255), 1, false},
        {{64, 48}, 0, QColor(90, 90, 90), 0, false},
        {{120, 80}, 12, QColor(90, 90, 90), 1, true},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.size.width()) + "x" +
                     std::to_string(shape.size.height()) + " radius " +
                     std::to_string(shape.radius) + " border " + std::to_string(shape.borderWidth) +
                     (shape.translucent ? " translucent" : ""));
        ShownPicture shown(shape.size);
        shown.view->setShape(shape.radius, shape.border, shape.borderWidth);
        const QImage frame =
            shape.translucent ? translucentPixels(shape.size) : everyPixelDifferent(shape.size);
        shown.view->showImage(frame);
        const auto target = shown.view->presentationTarget();
        ASSERT_TRUE(target);
        if (shape.radius == 0 && shape.borderWidth == 0) {
            EXPECT_TRUE(target->patches->empty()) << "nothing to draw over the picture";
        }

        QImage presented(shape.size, QImage::Format_ARGB32_Premultiplied);
        drawPresentedFrame(pixelImage(frame), *target->patches, presented.bits(),
                           std::size_t(presented.bytesPerLine()));
        const QImage expected = paintedByQt(*shown.view);
        int worst = 0;
        QPoint worstAt;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb a = presented.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                const int difference =
                    std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                if (difference > worst) {
                    worst = difference;
                    worstAt = {x, y};
                }
            }
        }
        // Qt rounds after each of its two steps, the patch once.
        EXPECT_LE(worst, 2) << "at " << worstAt.x() << "," << worstAt.y();
    }
}

class MiniWindowPresentationTest : public MiniWindowFixture {
protected:
    // A shown mini window whose picture was painted once at its size, the frame that lets it
    // offer its window to the stream.
    void SetUp() override {
        MiniWindowFixture::SetUp();
        source = openWindow({100, 100, 800, 450}, "Notes");
        controller = std::make_unique<FloatingWindowController>(services(), record(source));
        controller->show();
        settle();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller->panel()));
        controller->frameView().installEventFilter(&paints);
        ASSERT_EQ(desktop.capture().produceFrame(source), 1u);
        ASSERT_TRUE(waitUntil([&] { return controller->frameView().paintedFrames() == 1; }));
        settle();
    }

    std::optional<FramePresentation> presentation() {
        const auto all = desktop.capture().runningPresentations();
        return all.size() == 1 ? all.front() : std::nullopt;
    }

    void produceFrame(QRgb colour) {
        desktop.setWindowPicture(source, solidPicture(colour));
        ASSERT_EQ(desktop.capture().produceFrame(source), 1u);
    }

    PixelImage solidPicture(QRgb colour) const {
        auto picture = PixelImage::allocate(800, 450, PixelFormat::bgrx32);
        std::fill_n(reinterpret_cast<std::uint32_t*>(picture.bytes), 800 * 450,
                    0xff000000u | colour);
        return picture.image;
    }

    // Counts the paints the picture gets through Qt.
    struct PaintCounter : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            count += event->type() == QEvent::Paint;
            return false;
        }
    } paints;
    WindowId source = 0;
    std::unique_ptr<FloatingWindowController> controller;
};

TEST_F(MiniWindowPresentationTest, FramesDrawnByTheStreamAreKeptNotPainted) {
    const auto offered = presentation();
    ASSERT_TRUE(offered) << "the picture was painted at its size with nothing over it";
    EXPECT_EQ(offered->window, WindowId(controller->panel().windowHandle()->winId()));
    const Size box = controller->frameView().pixelBox();
    EXPECT_EQ(offered->width, int(box.width));
    EXPECT_EQ(offered->height, int(box.height));
    EXPECT_EQ(offered->x, 0);
    EXPECT_EQ(offered->y, 0);
    ASSERT_NE(offered->patches, nullptr);
    EXPECT_FALSE(offered->patches->empty()) << "the rounded corners";

    const int paintsBefore = paints.count;
    produceFrame(0x00ff00);
    ASSERT_TRUE(waitUntil([&] { return controller->frameView().paintedFrames() == 2; }));
    EXPECT_EQ(paints.count, paintsBefore) << "drawn by the stream, not painted again";
    EXPECT_EQ(centreColour(controller->frameView().currentImage()), 0x00ff00u)
        << "kept for the next paint";
    EXPECT_EQ(presentation()->generation, offered->generation) << "nothing changed";

    // A while later the view paints that frame once, so an uncovered window shows it.
    ASSERT_TRUE(waitUntil([&] { return paints.count > paintsBefore; }));
    EXPECT_EQ(controller->frameView().paintedFrames(), 2u) << "no frame counted twice";
}

TEST_F(MiniWindowPresentationTest, WhatShowsOverThePictureWithdrawsItAndALateFrameIsPainted) {
    const auto offered = presentation();
    ASSERT_TRUE(offered);
    // Drawn under the presentation, then the toolbar shows before the frame reaches the
    // main thread: it was drawn over the toolbar, so it is painted again at once.
    produceFrame(0x0000ff);
    controller->view().setToolbarVisible(true);
    EXPECT_FALSE(presentation()) << "withdrawn as the toolbar shows, before it is painted";
    const int paintsBefore = paints.count;
    ASSERT_TRUE(waitUntil([&] { return controller->frameView().paintedFrames() == 2; }));
    EXPECT_GT(paints.count, paintsBefore);
    EXPECT_EQ(centreColour(controller->frameView().grab().toImage()), 0x0000ffu);

    // Offered again once it is gone and the next frame comes, under a new generation.
    controller->view().setToolbarVisible(false);
    produceFrame(0xff0000);
    ASSERT_TRUE(waitUntil([&] { return controller->frameView().paintedFrames() == 3; }));
    const auto again = presentation();
    ASSERT_TRUE(again);
    EXPECT_GT(again->generation, offered->generation);
}

TEST_F(MiniWindowPresentationTest, AFrameTheStreamDidNotDrawIsPaintedAtOnce) {
    ASSERT_TRUE(presentation());
    produceFrame(0x00ff00);
    ASSERT_TRUE(waitUntil([&] { return controller->frameView().paintedFrames() == 2; }));
    // Right after it, a frame of another shape, so of another size than the presentation's:
    // the stream does not draw it. Held for the frame rate, it could be painted after a newer
    // one the stream drew.
    auto wider = PixelImage::allocate(800, 400, PixelFormat::bgrx32);
    std::fill_n(reinterpret_cast<std::uint32_t*>(wider.bytes), 800 * 400, 0xff0000ffu);
    desktop.setWindowPicture(source, wider.image);
    ASSERT_EQ(desktop.capture().produceFrame(source), 1u);
    settle();
    EXPECT_EQ(controller->frameView().paintedFrames(), 3u) << "held instead of painted";
    EXPECT_EQ(centreColour(controller->frameView().currentImage()), 0x0000ffu);
}

TEST_F(MiniWindowPresentationTest, AResizeWithdrawsItUntilAFrameOfTheNewSizeIsPainted) {
    ASSERT_TRUE(presentation());
    controller->panel().resize(controller->panel().size() * 2);
    settle();
    EXPECT_FALSE(presentation()) << "the last frame no longer fills the picture";
    const Size box = controller->frameView().pixelBox();
    ASSERT_TRUE(
        waitUntil([&] { return desktop.capture().runningStreams().front().outputSize == box; }));
    produceFrame(0x00ff00);
    ASSERT_TRUE(waitUntil([&] { return controller->frameView().paintedFrames() == 2; }));
    produceFrame(0xff00ff);
    ASSERT_TRUE(waitUntil([&] { return controller->frameView().paintedFrames() == 3; }));
    const auto offered = presentation();
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->width, int(box.width));
    EXPECT_EQ(offered->height, int(box.height));
}

} // namespace
} // namespace quillet
