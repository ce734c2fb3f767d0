// A mini window over the fake desktop: construction and placement, capture and its errors,
// pausing, following the source window, and focus mode.
#include "app/miniwindow/FloatingWindowController.h"
#include "app/localization/L10n.h"
#include "app/miniwindow/FocusModeMinimizer.h"
#include "app/miniwindow/FramePresenter.h"
#include "app/miniwindow/FrameView.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "app/miniwindow/MiniWindowStatisticsReader.h"
#include "app/miniwindow/MiniWindowView.h"
#include "app/miniwindow/ToolbarMenus.h"
#include "core/preferences/VindlePreferences.h"
#include "tests/app/miniwindow/MiniWindowTestSupport.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quillet {
namespace {

// Fixture for tests that pin a window of the fixture's desktop into a mini window; it adds a
// factory that counts close callbacks and a rectangle comparison that forgives rounding.
class FloatingWindowControllerTest : public MiniWindowFixture {
protected:
    // Builds, but does not show, a mini window for the window with this id. Every controller made
    // here bumps the same closeCalls counter from onClose, so a test that pins more than one sees
    // the sum.
    std::unique_ptr<FloatingWindowController> pinWindow(WindowId id) {
        auto controller = std::make_unique<FloatingWindowController>(services(), record(id));
        controller->onClose = [this] { ++closeCalls; };
        return controller;
    }

    // Compares each edge with a tolerance of one point, since sizes derived from aspect ratios
    // such as 9/16 come out fractional and may be rounded.
    static void expectRectNear(const Rect& actual, const Rect& expected) {
        EXPECT_NEAR(actual.x, expected.x, 1) << "x";
        EXPECT_NEAR(actual.y, expected.y, 1) << "y";
        EXPECT_NEAR(actual.width, expected.width, 1) << "width";
        EXPECT_NEAR(actual.height, expected.height, 1) << "height";
    }

    // Incremented by onClose of controllers made through pinWindow; tests use it to check that
    // closing fires the callback exactly once.
    int closeCalls = 0;
};

TEST_F(FloatingWindowControllerTest, AWindowPinIsSizedPlacedAndConfigured) {
    // An 800 x 450 source is 16:9, so the 384-wide panel is 384 x 9/16 = 216 high.
    auto controller = pinWindow(openWindow({100, 100, 800, 450}, "Notes"));

    // Default width 384 for a 16:9 window, at the top right of the placement area
    // (visible frame 1440 x 875, inset 24).
    expectRectNear(controller->panelFrame(), {1416 - 384, 851 - 216, 384, 216});
    EXPECT_EQ(controller->panelTitle().toStdString(), "Editor \u2014 Notes");
    EXPECT_EQ(controller->view().title().toStdString(), "Editor \u00B7 Notes");
    // The panel is configured exactly once, at construction, not again on show.
    EXPECT_EQ(desktop.callCount("floatingPanels.configurePanel"), 1u);
    EXPECT_TRUE(controller->panel().windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(controller->panel().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(controller->panel().testAttribute(Qt::WA_ShowWithoutActivating));
    // Construction alone must neither show the panel nor start a stream; both wait for show().
    EXPECT_FALSE(controller->panel().isVisible()) << "not on screen before show";
    EXPECT_TRUE(desktop.capture().runningStreams().empty()) << "no capture before show";
}

// Each case writes the raw preference values, then pins and shows a fresh controller, so the value
// is read at show time and applied to the panel, the controller and the running stream alike.
TEST_F(FloatingWindowControllerTest, FrameRateAndOpacityPreferencesFallBackAndClamp) {
    const struct {
        const char* name;
        int storedRate;
        double storedOpacity;
        int rate;
        double opacity;
    } cases[] = {
        {"zero means the defaults", 0, 0, 30, 1.0},
        {"negative values mean the defaults", -5, -1, 30, 1.0},
        {"values beyond the menus are clamped", 1000, 0.05, 60, 0.1},
        {"values in range stand", 24, 0.7, 24, 0.7},
    };
    const WindowId id = openWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)preferences.store->set("captureFrameRate", std::int64_t{c.storedRate});
        (void)preferences.store->set("miniWindowOpacity", c.storedOpacity);
        // Each case closes its controller at the end of the loop, so only one stream runs when the
        // count is checked.
        auto controller = pinWindow(id);
        controller->show();
        settle();
        EXPECT_EQ(controller->currentFrameRate(), c.rate);
        EXPECT_DOUBLE_EQ(controller->currentOpacity(), c.opacity);
        EXPECT_NEAR(controller->panel().windowOpacity(), c.opacity, 0.01);
        const auto streams = desktop.capture().runningStreams();
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(streams[0].frameRate, c.rate);
        controller->close();
    }
}

TEST_F(FloatingWindowControllerTest, FramesReachThePicture) {
    // The last argument is the window's fill colour; the centre pixel of the first frame must come
    // out as 0x2040c0 once the alpha byte is dropped.
    const WindowId id = openWindow({100, 100, 800, 450}, "Notes", 0xff2040c0);
    auto controller = pinWindow(id);
    controller->show();
    settle();
    EXPECT_TRUE(controller->panel().isVisible());
    EXPECT_TRUE(controller->isTrackingGeometry());
    // Before any frame the placeholder shows inside the frame view.
    EXPECT_TRUE(controller->frameView().placeholder().isVisibleTo(&controller->frameView()))
        << "the waiting text until the first frame";

    // produceFrame returns how many running streams received the frame, so 1 proves exactly one
    // stream is attached to this window.
    ASSERT_EQ(desktop.capture().produceFrame(id), 1u);
    settle();
    ASSERT_TRUE(controller->latestImage().has_value());
    EXPECT_EQ(centreColour(controller->frameView().currentImage()), 0x2040c0u);
    EXPECT_FALSE(controller->frameView().placeholder().isVisibleTo(&controller->frameView()));

    // A frame right after another waits until a frame interval has passed.
    desktop.setWindowColour(id, 0xff10a010);
    // Sent right after the first, so it is held back; waitUntil keeps the loop running until the
    // frame interval passes and the new colour reaches the picture.
    desktop.capture().produceFrame(id);
    EXPECT_TRUE(waitUntil(
        [&] { return centreColour(controller->frameView().currentImage()) == 0x10a010u; }));
}

TEST_F(FloatingWindowControllerTest, TheStreamIsAskedForThePicturesPixelSizeAndAgainWhenItChanges) {
    const WindowId id = openWindow({100, 100, 800, 450});
    auto controller = pinWindow(id);
    // Yields (-1, -1) unless exactly one stream runs, so a missing or duplicated stream never
    // matches an expected size.
    const auto outputSize = [&] {
        const auto streams = desktop.capture().runningStreams();
        return streams.size() == 1 ? streams[0].outputSize : Size{-1, -1};
    };
    controller->show();
    settle();
    ASSERT_EQ(controller->frameView().pixelBox(), (Size{384, 216}));
    EXPECT_EQ(outputSize(), (Size{384, 216})) << "the first frame comes at the shown size";
    ASSERT_EQ(desktop.capture().produceFrame(id), 1u);
    settle();
    EXPECT_EQ(controller->frameView().currentImage().size(), QSize(384, 216));
    EXPECT_EQ(controller->frameView().imagePixelRect(), QRect(0, 0, 384, 216));

    // A scale from the menu: asked for at once.
    controller->menus().selectScale(1.5);
    // Scale 1.5 gives 480 x 270, 1.5 times 320 x 180, and the stream is told without waiting.
    EXPECT_EQ(outputSize(), (Size{480, 270}));

    // A drag: the last frame is stretched over the new size, and the stream hears of the size
    // only once it stops changing.
    const QRect start = controller->panel().geometry();
    // Three steps grow the panel by 16 x 9 points each, keeping 16:9: 480 + 48 = 528 and 270 + 27
    // = 297.
    for (int step = 1; step <= 3; ++step) {
        controller->panel().setGeometry(
            QRect(start.topLeft(), start.size() + QSize(16 * step, 9 * step)));
        settle();
        // While the size keeps changing the stream stays at 480 x 270; only the presenter's settle
        // wait lets the new size through.
        EXPECT_EQ(outputSize(), (Size{480, 270})) << "at step " << step;
    }
    EXPECT_TRUE(controller->framePresenter().isWaitingForSizeToSettle());
    EXPECT_EQ(controller->frameView().imagePixelRect(), QRect(0, 0, 528, 297))
        << "the last frame covers the picture meanwhile";
    ASSERT_TRUE(waitUntil([&] { return outputSize() == Size{528, 297}; }));
    EXPECT_FALSE(controller->framePresenter().isWaitingForSizeToSettle());

    // The source becomes square: the panel follows, and so does the stream once it settles.
    desktop.resizeWindow(id, {900, 900});
    // The new source size must be read on two successive polls before it counts, so one poll would
    // leave the panel as it was.
    controller->pollSourceGeometry();
    controller->pollSourceGeometry();
    const Size square = controller->frameView().pixelBox();
    EXPECT_NEAR(square.width, square.height, 1);
    ASSERT_TRUE(waitUntil([&] { return outputSize() == square; }));
}

TEST_F(FloatingWindowControllerTest, StatisticsCountWhatWasDeliveredAndWhatWasDrawn) {
    const WindowId id = openWindow({100, 100, 800, 450}, "Notes");
    auto controller = pinWindow(id);
    // "-" is the capture path reported before anything has been read from a stream.
    EXPECT_EQ(miniWindowStatistics(*controller).capturePath, "-") << "nothing read yet";
    controller->show();
    settle();
    // Three frames while the main thread is busy: one reaches the picture, all three count
    // as delivered.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(desktop.capture().produceFrame(id), 1u);
    settle();
    // Painting may lag the event loop, so the count is awaited rather than read once.
    ASSERT_TRUE(waitUntil([&] { return controller->frameView().paintedFrames() == 1; }));
    const MiniWindowStatistics row = miniWindowStatistics(*controller);
    EXPECT_EQ(row.source, hexWindowId(id));
    EXPECT_EQ(row.title, "Editor \u2014 Notes");
    EXPECT_EQ(row.delivered, 3u);
    EXPECT_EQ(row.painted, 1u);
    EXPECT_GT(row.deliveredPerSecond, 0);
    EXPECT_GT(row.paintedPerSecond, 0);
    EXPECT_EQ(row.outputWidth, 384);
    EXPECT_EQ(row.outputHeight, 216);
    EXPECT_EQ(row.capturePath, "shm");
    // The report lists a row per controller, starting with the source's id in hex followed by a
    // space.
    const std::string report = miniWindowStatisticsReport({controller.get()});
    EXPECT_NE(report.find(hexWindowId(id) + " "), std::string::npos) << report;
}

TEST_F(FloatingWindowControllerTest, ARegionPinScalesOnlyItsCrop) {
    // Blue on the left half, red on the right.
    const WindowId id = openWindow({100, 100, 800, 400});
    // Each bgrx32 pixel is written as one 32-bit word: the left 400 columns get 0xff0000ff, the
    // right 400 get 0xffff0000.
    auto picture = PixelImage::allocate(800, 400, PixelFormat::bgrx32);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 800; ++x)
            reinterpret_cast<std::uint32_t*>(picture.bytes)[y * 800 + x] =
                x < 400 ? 0xff0000ffu : 0xffff0000u;
    desktop.setWindowPicture(id, picture.image);
    // relativeRect is the crop as a share of the source: the left half, full height, matching the
    // 400 x 400 rect.
    const ScreenRegion leftHalf{.displayID = 1,
                                .rect = {100, 100, 400, 400},
                                .sourceWindow = record(id),
                                .relativeRect = Rect{0, 0, 0.5, 1}};
    FloatingWindowController controller(services(), leftHalf);
    controller.show();
    settle();
    const Size box = controller.frameView().pixelBox();
    // The 400 x 400 crop is square, so the default width of 384 gives a 384 x 384 box, not the
    // 16:9 of the whole window.
    ASSERT_EQ(box, (Size{384, 384})) << "the crop's square shape";
    ASSERT_EQ(desktop.capture().runningStreams().size(), 1u);
    EXPECT_EQ(desktop.capture().runningStreams()[0].outputSize, box);
    ASSERT_EQ(desktop.capture().produceFrame(id), 1u);
    settle();
    const QImage& frame = controller.frameView().currentImage();
    ASSERT_EQ(frame.size(), QSize(384, 384)) << "the crop alone fills the box";
    // Corners and centre of the output must all be the left half's colour; any pixel from the
    // right half would mean the whole window was scaled instead of the crop.
    for (const QPoint at : {QPoint(0, 0), QPoint(383, 0), QPoint(191, 191), QPoint(383, 383)})
        EXPECT_EQ(frame.pixel(at) & 0xffffff, 0x0000ffu) << at.x() << "," << at.y();
    controller.close();
}

TEST_F(FloatingWindowControllerTest, CaptureErrorsAreShownInTheCatalogWords) {
    const WindowId id = openWindow();

    // The stream stops by itself while the window is still there.
    auto stopped = pinWindow(id);
    stopped->show();
    settle();
    desktop.capture().produceFrame(id);
    settle();
    desktop.capture().endStreams(id, Error{ErrorCode::unavailable, "the server failed"});
    settle();
    EXPECT_TRUE(stopped->frameView().isShowingError());
    // message() builds the catalog entry with its argument; the placeholder shows the localized
    // form of the same entry.
    EXPECT_EQ(stopped->frameView().statusMessage(), message("捕获停止：%@", "the server failed"));
    EXPECT_EQ(stopped->frameView().placeholder().text(),
              L10n::text(message("捕获停止：%@", "the server failed")));
    EXPECT_TRUE(stopped->frameView().hasImage()) << "the last picture stays behind the text";
    EXPECT_EQ(closeCalls, 0);
    stopped->close();

    // Starting fails.
    desktop.failCalls(FakeCall::captureStartStream, Error{ErrorCode::unavailable, "no Composite"});
    auto failing = pinWindow(id);
    failing->show();
    settle();
    EXPECT_EQ(failing->frameView().statusMessage(), message("无法开始捕获：%@", "no Composite"));

    // Resuming fails.
    desktop.failCalls(FakeCall::captureStartStream, std::nullopt);
    auto resumed = pinWindow(id);
    resumed->show();
    settle();
    // Paused while starts still succeed, so the failure injected next hits only the resume.
    resumed->setCapturePaused(true);
    desktop.failCalls(FakeCall::captureStartStream, Error{ErrorCode::unavailable, "server busy"});
    resumed->setCapturePaused(false);
    settle();
    EXPECT_EQ(resumed->frameView().statusMessage(), message("无法恢复捕获：%@", "server busy"));

    // The next frame clears the error.
    desktop.failCalls(FakeCall::captureStartStream, std::nullopt);
    // Pausing and resuming with starts succeeding again restarts the stream; the error text stays
    // until a frame arrives.
    resumed->setCapturePaused(true);
    resumed->setCapturePaused(false);
    settle();
    desktop.capture().produceFrame(id);
    settle();
    EXPECT_FALSE(resumed->frameView().isShowingError());
    EXPECT_FALSE(resumed->frameView().placeholder().isVisibleTo(&resumed->frameView()));
}

TEST_F(FloatingWindowControllerTest, PauseStopsAndResumeRestartsTheCapture) {
    const WindowId id = openWindow();
    auto controller = pinWindow(id);
    controller->show();
    settle();
    ASSERT_EQ(desktop.capture().runningStreams().size(), 1u);

    // Pausing ends the stream, so a produced frame reaches no stream and produceFrame returns 0.
    controller->setCapturePaused(true);
    settle();
    EXPECT_TRUE(controller->isCapturePaused());
    EXPECT_TRUE(desktop.capture().runningStreams().empty());
    EXPECT_EQ(desktop.capture().produceFrame(id), 0u);

    // Showing a paused mini window again does not restart its capture.
    controller->show();
    settle();
    EXPECT_TRUE(desktop.capture().runningStreams().empty());

    controller->setCapturePaused(false);
    settle();
    EXPECT_EQ(desktop.capture().runningStreams().size(), 1u);
    // A second resume while already running must not call startStream again; the call count before
    // and after is compared.
    const auto starts = desktop.callCount("capture.startStream");
    controller->setCapturePaused(false);
    settle();
    EXPECT_EQ(desktop.callCount("capture.startStream"), starts) << "resuming twice starts once";
}

TEST_F(FloatingWindowControllerTest, ClosingReleasesEverythingOnce) {
    const WindowId id = openWindow();
    auto controller = pinWindow(id);
    controller->show();
    settle();
    // The second close must be a no-op: onClose fires once and nothing is released twice.
    controller->close();
    controller->close();
    EXPECT_EQ(closeCalls, 1);
    EXPECT_TRUE(controller->isClosed());
    EXPECT_FALSE(controller->panel().isVisible());
    EXPECT_FALSE(controller->isTrackingGeometry());
    EXPECT_TRUE(desktop.capture().runningStreams().empty());
    // show() after close is ignored, so a closed controller cannot restart its capture.
    controller->show();
    EXPECT_FALSE(controller->panel().isVisible()) << "a closed mini window is not shown again";
}

TEST_F(FloatingWindowControllerTest, ADestroyedSourceClosesTheMiniWindow) {
    const WindowId id = openWindow();
    auto controller = pinWindow(id);
    controller->show();
    settle();
    // drain runs the worker's queued jobs so the watch on the window's destruction is in place
    // before the window goes.
    ASSERT_TRUE(drain(worker)) << "the destruction watch is bound";
    desktop.destroyWindow(id);
    settle();
    EXPECT_TRUE(controller->isClosed());
    EXPECT_EQ(closeCalls, 1);
    // A vanished source closes the mini window quietly instead of showing a capture error.
    EXPECT_FALSE(controller->frameView().isShowingError()) << "closed, not an error";
}

TEST_F(FloatingWindowControllerTest, AQuitApplicationClosesTheMiniWindow) {
    const WindowId id = openWindow();
    auto controller = pinWindow(id);
    controller->show();
    settle();
    // editorPid is the process of the windows openWindow creates; quitting it removes the source.
    desktop.quitApplication(editorPid);
    settle();
    EXPECT_TRUE(controller->isClosed());
    EXPECT_EQ(closeCalls, 1);
}

TEST_F(FloatingWindowControllerTest, AnOffScreenSourceIsCountedPerPoll) {
    const WindowId id = openWindow();
    auto controller = pinWindow(id);
    controller->show();
    desktop.setWindowMinimized(id, true);
    // Each poll that finds the source minimised adds one to the counter; the controller stays open
    // however many polls pass.
    for (int i = 0; i < 5; ++i)
        controller->pollSourceGeometry();
    EXPECT_EQ(controller->sourceOffscreenPolls(), 5);
    EXPECT_FALSE(controller->isClosed()) << "a minimised window is still there";
    desktop.setWindowMinimized(id, false);
    // One poll with the window back on screen resets the counter to zero.
    controller->pollSourceGeometry();
    EXPECT_EQ(controller->sourceOffscreenPolls(), 0);
}

TEST_F(FloatingWindowControllerTest, ThePanelFollowsTheSourcesShapeOnceItSettles) {
    const WindowId id = openWindow({100, 100, 800, 450});
    auto controller = pinWindow(id);
    controller->show();
    const Rect before = controller->panelFrame();

    // Half a point is noise.
    desktop.resizeWindow(id, {800.5, 450});
    controller->pollSourceGeometry();
    controller->pollSourceGeometry();
    EXPECT_EQ(controller->panelFrame(), before);
    EXPECT_EQ(controller->sourceSize(), (Size{800, 450}));

    // Same shape, other size: the capture hears of it, the panel keeps its frame.
    desktop.resizeWindow(id, {1600, 900});
    controller->pollSourceGeometry();
    EXPECT_EQ(controller->sourceSize(), (Size{800, 450})) << "one reading is not settled";
    controller->pollSourceGeometry();
    EXPECT_EQ(controller->sourceSize(), (Size{1600, 900}));
    EXPECT_EQ(controller->panelFrame(), before);

    // A square window: the width stays, the height follows, the top edge stays.
    desktop.resizeWindow(id, {900, 900});
    controller->pollSourceGeometry();
    controller->pollSourceGeometry();
    // The top edge is maxY, so keeping it means a new square frame runs from maxY - width up to
    // maxY.
    expectRectNear(controller->panelFrame(),
                   {before.minX(), before.maxY() - before.width, before.width, before.width});
}

// The window list as a window manager with decorations reports it: the outer frame carries a
// title bar above the client area, which is all a capture of the window shows.
class DecoratedWindowServer final : public WindowServer {
public:
    // Public so the test can build outer frames that leave an 800-point-wide client of the wanted
    // height.
    static constexpr double titleBar = 28;

    // Holds a reference to the wrapped server, which must outlive this object.
    explicit DecoratedWindowServer(WindowServer& plain) : plain(plain) {}

    // Decorates every entry of a successful list; an error result passes through untouched.
    Result<std::vector<WindowInfo>> windowList(WindowListScope scope) override {
        auto list = plain.windowList(scope);
        if (list)
            for (WindowInfo& info : *list)
                decorate(info);
        return list;
    }
    // Decorates only when the lookup succeeded and found the window; an error or an empty result
    // is returned as is.
    Result<std::optional<WindowInfo>> windowInfo(WindowId id) override {
        auto info = plain.windowInfo(id);
        if (info && *info)
            decorate(**info);
        return info;
    }
    // The remaining overrides forward unchanged, so only window geometry differs from the wrapped
    // server.
    Result<std::vector<WindowRecord>> shareableWindows(bool onScreenOnly) override {
        return plain.shareableWindows(onScreenOnly);
    }
    Result<std::optional<WindowRecord>> shareableWindow(WindowId id) override {
        return plain.shareableWindow(id);
    }
    std::vector<std::optional<PixelImage>> windowIcons(std::span<const WindowId> ids,
                                                       int pixelSize) override {
        return plain.windowIcons(ids, pixelSize);
    }
    std::vector<std::optional<WindowIdentity>>
    windowIdentities(std::span<const WindowId> ids) override {
        return plain.windowIdentities(ids);
    }
    Result<std::unique_ptr<Subscription>>
    observeWindowListChanges(std::function<void()> onChange) override {
        return plain.observeWindowListChanges(std::move(onChange));
    }

private:
    // The content frame is the outer frame less titleBar points of height, with its origin moved
    // by titleBar; width and x stay.
    static void decorate(WindowInfo& info) {
        info.contentFrame = {info.frame.x, info.frame.y + titleBar, info.frame.width,
                             info.frame.height - titleBar};
    }

    WindowServer& plain;
};

TEST_F(FloatingWindowControllerTest, TheShapeIsTheCapturedClientAreasNotTheDecoratedFrames) {
    DecoratedWindowServer decorated(*platform.windowServer);
    const MiniWindowServices plain = services();
    // The same services as the fixture's, with the decorating server in place of the window
    // server; the last member is left empty.
    const MiniWindowServices built{
        decorated,       plain.screens,        plain.capture, plain.accessibility,
        plain.workspace, plain.floatingPanels, plain.lookups, {}};
    // An 800 x 450 client under a 28-point title bar.
    const WindowId id = openWindow({100, 100, 800, 450 + DecoratedWindowServer::titleBar});
    FloatingWindowController controller(built, record(id));
    // The source size comes from the content frame, 800 x 450, not the outer 800 x 478.
    EXPECT_EQ(controller.sourceSize(), (Size{800, 450}));
    EXPECT_NEAR(controller.panelFrame().width, 384, 1);
    EXPECT_NEAR(controller.panelFrame().height, 216, 1) << "a 16:9 picture fills the panel";

    // The client becomes square; the frame does not.
    controller.show();
    // The outer frame 800 x 828 is not square, yet the client 800 x 800 is, so a square panel
    // proves the content frame was used.
    desktop.resizeWindow(id, {800, 800 + DecoratedWindowServer::titleBar});
    controller.pollSourceGeometry();
    controller.pollSourceGeometry();
    EXPECT_EQ(controller.sourceSize(), (Size{800, 800}));
    EXPECT_NEAR(controller.panelFrame().width, controller.panelFrame().height, 1);
    controller.close();
}

TEST_F(FloatingWindowControllerTest, WithoutAnyScreenTheDefaultWidthStandsAndPlacingDoesNothing) {
    const WindowId id = openWindow({100, 100, 800, 450});
    // No screens at all: the default width is not bounded by any visible frame, and placing has
    // nowhere to go.
    desktop.setScreens({});
    auto controller = pinWindow(id);
    EXPECT_FALSE(controller->preferredScreen().has_value());
    const Rect frame = controller->panelFrame();
    EXPECT_NEAR(frame.width, 384, 1) << "no screen bounds the default width";
    EXPECT_NEAR(frame.height, 216, 1);

    // Moved by hand first, so an unchanged origin after place shows that placing did nothing.
    controller->setPanelFrame({300, 300, frame.width, frame.height});
    controller->place({});
    EXPECT_EQ(controller->panelFrame().origin(), (Point{300, 300})) << "left where it is";

    // Without a screen a resize is bounded to 160 ... 1280 and keeps the top-left corner.
    controller->resize(4000);
    // The top edge is 300 + 216 = 516; a width of 4000 is cut to 1280 and 720 high, so the bottom
    // is at 516 - 720.
    expectRectNear(controller->panelFrame(), {300, 516 - 720, 1280, 720});
    controller->resize(10);
    // A width of 10 is raised to the 160 minimum, 90 high, with the top edge still at 516.
    expectRectNear(controller->panelFrame(), {300, 516 - 90, 160, 90});
}

TEST_F(FloatingWindowControllerTest, ADoubleClickClosesOnlyWhenThePreferenceSaysSo) {
    const struct {
        const char* name;
        bool closes;
    } cases[] = {{"preference on", true}, {"preference off", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)VindlePreferences::setDoubleClickClosesMiniWindow(c.closes);
        const WindowId id = openWindow({100, 100, 800, 450});
        auto controller = pinWindow(id);
        controller->show();
        controller->view().onDoubleClick();
        // The double click first places the source in the preview rectangle, three times the
        // 384-point panel width.
        EXPECT_NEAR(desktop.window(id)->frame.width, 1152, 1)
            << "the window comes back into the preview's place either way";
        EXPECT_EQ(controller->isClosed(), c.closes);
        controller->close();
    }
}

TEST_F(FloatingWindowControllerTest, ARegionOfADisplayHasNoSourceWindow) {
    // No sourceWindow: the region is a plain part of display 1, so there is no application or
    // window to name, open or follow.
    const ScreenRegion region{.displayID = 1, .rect = {200, 200, 400, 300}};
    FloatingWindowController controller(services(), region);
    EXPECT_EQ(controller.panelTitle(), L10n::text(message("Quillet · 屏幕区域")));
    EXPECT_EQ(controller.applicationName(), L10n::text(message("屏幕区域")));
    EXPECT_TRUE(controller.windowTitle().isEmpty());
    EXPECT_FALSE(controller.openOriginal());
    EXPECT_EQ(controller.sourceSize(), (Size{400, 300}));

    (void)VindlePreferences::setFocusModeEnabled(true);
    controller.show();
    // Focus mode is enabled, but with no source window nothing is scheduled for minimising.
    controller.applyFocusModeIfNeeded();
    EXPECT_FALSE(controller.hasPendingFocusMinimize());

    const Rect frame = controller.panelFrame();
    // Polling never changes the frame of a display region nor counts it off screen, since there is
    // no source to read.
    for (int i = 0; i < 6; ++i)
        controller.pollSourceGeometry();
    EXPECT_EQ(controller.sourceOffscreenPolls(), 0);
    EXPECT_EQ(controller.panelFrame(), frame);
    EXPECT_FALSE(controller.isClosed()) << "a display region never closes by itself";
}

TEST_F(FloatingWindowControllerTest, ARegionOfAWindowIsNamedAfterItAndSizedByItsShare) {
    const WindowId id = openWindow({100, 100, 800, 400}, "Notes");
    const ScreenRegion region{.displayID = 1,
                              .rect = {100, 100, 400, 100},
                              .sourceWindow = record(id),
                              .relativeRect = Rect{0, 0, 0.5, 0.25}};
    FloatingWindowController controller(services(), region);
    EXPECT_EQ(controller.panelTitle(), L10n::text(message("%@ · 区域", "Editor \u2014 Notes")));
    EXPECT_EQ(controller.applicationName().toStdString(), "Editor");
    EXPECT_TRUE(controller.windowTitle().isEmpty());
    EXPECT_EQ(controller.sourceSize(), (Size{400, 100}));
    EXPECT_NEAR(controller.panelFrame().width / controller.panelFrame().height, 4.0, 0.05);
}

TEST_F(FloatingWindowControllerTest, ARegionOnASecondDisplayIsSizedAndPlacedThere) {
    // The second display is right of the primary; P = 900.
    desktop.setScreens({
        Screen{1, {0, 0, 1440, 900}, {0, 0, 1440, 875}, 1.0, "primary"},
        Screen{2, {1440, 900 - 600, 800, 600}, {1440, 900 - 600, 800, 560}, 1.0, "second"},
    });
    // The region's shape is 700 / 500 = 1.4, which sets the panel's height from its width.
    const ScreenRegion region{.displayID = 2, .rect = {1500, 100, 700, 500}};
    FloatingWindowController controller(services(), region);
    // Bounded by the second display: (560 - 48) x 1.4 = 716.8 > 384, so 384 wide.
    const Rect frame = controller.panelFrame();
    EXPECT_NEAR(frame.width, 384, 1);
    EXPECT_NEAR(frame.height, 384 / 1.4, 1);
    // Top right of the second display's placement area.
    EXPECT_NEAR(frame.maxX(), 1440 + 800 - 24, 1);
    EXPECT_NEAR(frame.maxY(), 300 + 560 - 24, 1);
    ASSERT_TRUE(controller.preferredScreen().has_value());
    EXPECT_EQ(controller.preferredScreen()->id, 2u);

    // "The main screen" as the default screen puts it on the main screen instead.
    (void)VindlePreferences::setDefaultScreen(VindlePreferences::defaultScreenMain);
    // Placing again reads the default-screen preference anew and moves the panel to the main
    // screen.
    controller.place({});
    // The main screen's right edge less the inset: 1440 - 24 = 1416.
    EXPECT_NEAR(controller.panelFrame().maxX(), 1416, 1);
}

TEST_F(FloatingWindowControllerTest, ResizeKeepsTheShapeAndTheTopLeftCorner) {
    auto controller = pinWindow(openWindow({100, 100, 800, 450}));
    const Rect before = controller->panelFrame();
    // A width of 1280 = 4 x 320 is the largest allowed; 1280 x 9/16 = 720, hung from the unchanged
    // top edge.
    controller->resize(4 * 320);
    expectRectNear(controller->panelFrame(), {before.minX(), before.maxY() - 720, 1280, 720});
    // The visible frame less 40 is 1400 x 835; 835 x 16/9 = 1484 does not bind.
    controller->resize(3000);
    // 3000 is cut to 1400, the visible width less 40, and the height follows: 1400 x 9/16 = 787.5.
    expectRectNear(controller->panelFrame(), {before.minX(), before.maxY() - 787.5, 1400, 787.5});
    controller->resize(0.5 * 320);
    // 160 = 0.5 x 320 is the smallest width; 160 x 9/16 = 90.
    expectRectNear(controller->panelFrame(), {before.minX(), before.maxY() - 90, 160, 90});
}

TEST_F(FloatingWindowControllerTest, DraggingAnEdgeOrACornerKeepsTheSourcesShape) {
    auto controller = pinWindow(openWindow({100, 100, 800, 450}));
    const QRect start = controller->panel().geometry();
    using Handle = MiniWindowSizing::ResizeHandle;
    const QRect grown =
        controller->view().frameForResize(Handle::bottomRight, start, QPoint(116, 3));
    EXPECT_EQ(grown.topLeft(), start.topLeft());
    EXPECT_EQ(grown.width(), 500);
    EXPECT_EQ(grown.height(), 281) << "500 x 9/16, rounded";
    const QRect widened = controller->view().frameForResize(Handle::right, start, QPoint(116, 40));
    EXPECT_EQ(widened, grown) << "the right edge: only the pointer's motion across counts";
    // Moving the bottom edge 72 points down makes 216 + 72 = 288 high, and 288 x 16/9 = 512 wide.
    const QRect lowered = controller->view().frameForResize(Handle::bottom, start, QPoint(-9, 72));
    EXPECT_EQ(lowered.topLeft(), start.topLeft());
    EXPECT_EQ(lowered.size(), QSize(512, 216 + 72)) << "the bottom edge: the motion down counts";
    const QRect shrunk =
        controller->view().frameForResize(Handle::topLeft, start, QPoint(300, 300));
    EXPECT_EQ(shrunk.bottomRight(), start.bottomRight());
    EXPECT_EQ(shrunk.size(), QSize(160, 90)) << "never below the minimum size";
}

// Each test starts with focus mode on and the fixture's window pinned, shown and given its chance
// to schedule a minimise.
class FocusModeTest : public FloatingWindowControllerTest {
protected:
    void SetUp() override {
        FloatingWindowControllerTest::SetUp();
        (void)VindlePreferences::setFocusModeEnabled(true);
        id = openWindow();
        controller = pinWindow(id);
        controller->show();
        // Schedules the source's minimise; it happens only after FocusModeMinimizer::delay.
        controller->applyFocusModeIfNeeded();
    }

    // Reads the fixture's desktop state for the pinned window, not the controller's view of it.
    bool minimized() const { return desktop.window(id)->isMinimized; }

    WindowId id = 0;
    std::unique_ptr<FloatingWindowController> controller;
};

TEST_F(FocusModeTest, MinimisesTheSourceAfterPinningAndRestoresItOnClose) {
    EXPECT_TRUE(controller->hasPendingFocusMinimize());
    EXPECT_FALSE(minimized()) << "not at once";
    // Closing must restore only a window that focus mode itself minimised, and clears that mark.
    ASSERT_TRUE(waitUntil([&] { return minimized(); }));
    EXPECT_TRUE(controller->sourceWasMinimizedByFocusMode());
    controller->close();
    EXPECT_FALSE(minimized());
    EXPECT_FALSE(controller->sourceWasMinimizedByFocusMode());
}

TEST_F(FocusModeTest, TheMinimiseIsCancelled) {
    const struct {
        const char* name;
        // Called after the minimise is scheduled but before its delay runs out.
        std::function<void(FloatingWindowController&)> meanwhile;
    } cases[] = {
        {"by closing", [](FloatingWindowController& c) { c.close(); }},
        {"by hiding", [](FloatingWindowController& c) { c.hideMiniWindow(); }},
        {"by switching focus mode off",
         [](FloatingWindowController&) { (void)VindlePreferences::setFocusModeEnabled(false); }},
        {"by opening the original", [](FloatingWindowController& c) { c.openOriginal(); }},
    };
    // The controller from SetUp is closed first so its own scheduled minimise cannot fire during
    // the cases, which all pin the same window.
    controller->close();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)VindlePreferences::setFocusModeEnabled(true);
        auto pinned = pinWindow(id);
        pinned->show();
        pinned->applyFocusModeIfNeeded();
        c.meanwhile(*pinned);
        // Waits twice the delay, long enough that a minimise that was not cancelled would already
        // have happened.
        QTest::qWait(2 * FocusModeMinimizer::delay.count());
        EXPECT_FALSE(minimized());
        EXPECT_FALSE(pinned->sourceWasMinimizedByFocusMode());
    }
}

TEST_F(FocusModeTest, ADestroyedSourceIsNotRestored) {
    ASSERT_TRUE(waitUntil([&] { return minimized(); }));
    ASSERT_TRUE(drain(worker));
    // Restoring a destroyed window would raise it; the count of raise calls must not change.
    const auto raises = desktop.callCount("accessibility.raise");
    desktop.destroyWindow(id);
    settle();
    // The poll after destruction closes the controller, and that close must skip the restore.
    controller->pollSourceGeometry();
    EXPECT_TRUE(controller->isClosed());
    EXPECT_EQ(desktop.callCount("accessibility.raise"), raises);
}

TEST_F(FloatingWindowControllerTest, ClicksBringTheSourceIntoThePreviewRectangle) {
    const WindowId id = openWindow({100, 100, 800, 450});
    auto controller = pinWindow(id);
    controller->show();

    // Single click: the rectangle a preview would take, 3 x the mini window (1152 x 648),
    // centred on the visible frame (1440 x 875, P = 900): top-left (144, 25 + 113.5).
    controller->view().onSingleClick();
    const auto window = desktop.window(id);
    ASSERT_TRUE(window.has_value());
    EXPECT_NEAR(window->frame.x, 144, 1);
    EXPECT_NEAR(window->frame.y, 25 + 113.5, 1);
    EXPECT_NEAR(window->frame.width, 1152, 1);
    EXPECT_NEAR(window->frame.height, 648, 1);
    EXPECT_FALSE(controller->isClosed());

    // A double click closes the mini window when the preference says so.
    (void)VindlePreferences::setDoubleClickClosesMiniWindow(true);
    controller->view().onDoubleClick();
    EXPECT_TRUE(controller->isClosed());
}

TEST_F(FloatingWindowControllerTest, WithoutWindowControlClicksDoNothing) {
    // Window control is refused, so a click can neither move the source nor open it; its frame
    // stays exactly as opened.
    desktop.refuseAccessibility();
    const WindowId id = openWindow({100, 100, 800, 450});
    auto controller = pinWindow(id);
    controller->show();
    controller->view().onSingleClick();
    EXPECT_FALSE(controller->openOriginal());
    EXPECT_EQ(desktop.window(id)->frame, (Rect{100, 100, 800, 450}));
    EXPECT_EQ(desktop.callCount("accessibility.setPosition"), 0u);
}

// Even with the double-click preference on, focus mode turns the double click into a restore of
// the minimised source and keeps the mini window open.
TEST_F(FocusModeTest, AClickDoesNothingAndADoubleClickRestoresWithoutClosing) {
    (void)VindlePreferences::setDoubleClickClosesMiniWindow(true);
    ASSERT_TRUE(waitUntil([&] { return minimized(); }));
    controller->view().onSingleClick();
    // While the source is minimised by focus mode, a single click leaves it minimised.
    EXPECT_TRUE(minimized());
    controller->view().onDoubleClick();
    EXPECT_FALSE(minimized());
    EXPECT_FALSE(controller->isClosed());
    EXPECT_FALSE(controller->sourceWasMinimizedByFocusMode());
}

} // namespace
} // namespace quillet
