// The fake desktop's capture: what controllers' capture tests rely on.
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakePictures.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace quillet {
namespace {

// Tests of the fake desktop's capture service as controllers' capture tests use it: streams are
// started through the platform's capture interface, and frames reach them only when a test calls
// produceFrame or produceFrames. Recorder gathers each stream's frames and errors through the
// handlers it hands out, and startOrDie starts a stream and unwraps the result that the completion
// callback stored. The fixture launches one application and opens a single 40 by 20 window at
// (100, 100), so the region tests can work out pixel positions from that frame. Each test then
// changes the desktop (pictures, colours, minimising, destroying, refusing capture) and checks
// what the recorders received and what the stream reports.
struct Recorder {
    std::vector<CapturedFrame> frames;
    std::vector<Error> errors;

    // Both callbacks capture this, so the Recorder must outlive any stream started with them; the
    // tests declare recorders before their streams, so the streams are destroyed first.
    CaptureHandlers handlers() {
        return {[this](CapturedFrame f) { frames.push_back(std::move(f)); },
                [this](Error e) { errors.push_back(std::move(e)); }};
    }
};

// A start that completes with an error returns nullptr without failing the test, so callers that
// need the stream check it themselves; only a start that has not completed by the time the call
// returns is reported as a failure.
std::shared_ptr<CaptureStream> startOrDie(CaptureService& capture, CaptureConfiguration config,
                                          Recorder& recorder) {
    // The optional tells "callback not yet run" apart from a Result that holds an error.
    std::optional<Result<std::shared_ptr<CaptureStream>>> result;
    capture.startStream(std::move(config), recorder.handlers(),
                        [&](Result<std::shared_ptr<CaptureStream>> r) { result = std::move(r); });
    EXPECT_TRUE(result.has_value()) << "a start completes inside the call unless deferred";
    if (!result || !*result)
        return nullptr;
    // The first dereference opens the optional and the second takes the stream out of the
    // successful Result.
    return **result;
}

class FakeCaptureTest : public testing::Test {
protected:
    FakeDesktop desktop;
    // Declared after desktop, so the desktop already exists when makePlatform runs.
    Platform platform = desktop.makePlatform();
    WindowId editor = 0;

    void SetUp() override {
        desktop.launchApplication({300, "Editor", "org.example.editor", {}});
        // The window's frame is 40 by 20, the same size as the pictures and regions used below.
        editor = desktop.openWindow(
            {.pid = 300, .frame = {100, 100, 40, 20}, .title = "notes", .colour = 0xff0000ff});
    }
};

TEST_F(FakeCaptureTest, RegionFramesShowOnlyTheirPartOfTheWindow) {
    // Left half red, right half green.
    auto picture = PixelImage::allocate(40, 20, PixelFormat::bgra32Premultiplied);
    // Pixels 0 to 19 of each row get the first value and pixels 20 to 39 the second.
    fillPicture(picture, {0, 0, 20, 20}, 0xffff0000);
    fillPicture(picture, {20, 0, 20, 20}, 0xff00ff00);
    desktop.setWindowPicture(editor, picture.image);

    Recorder right, outside;
    // Relative rect (0.5, 0, 0.5, 1) on a 40 by 20 window covers x 20 to 40 and the full height,
    // so frames are 20 by 20 and come only from the second half of the picture.
    auto rightStream =
        startOrDie(*platform.capture,
                   {WindowRegionCaptureSource{editor, Rect{0.5, 0, 0.5, 1}}, {}, 30}, right);
    // x = 1.5 places the region from 60 to 80 in a 40-wide window, wholly outside it.
    auto outsideStream =
        startOrDie(*platform.capture,
                   {WindowRegionCaptureSource{editor, Rect{1.5, 0, 0.5, 1}}, {}, 30}, outside);

    // Returns the number of frames delivered: one, since only the in-window region gets one.
    EXPECT_EQ(desktop.capture().produceFrame(editor), 1u);
    ASSERT_EQ(right.frames.size(), 1u);
    const PixelImage& frame = right.frames[0].image;
    EXPECT_EQ(frame.width, 20);
    EXPECT_EQ(frame.height, 20);
    EXPECT_EQ(frame.pixel(0, 0), 0xff00ff00u);
    EXPECT_EQ(frame.pixel(19, 19), 0xff00ff00u);
    EXPECT_TRUE(outside.frames.empty()) << "a region wholly outside the window has no frames";
}

TEST_F(FakeCaptureTest, DisplayRegionsLeaveExcludedWindowsOut) {
    // The panel belongs to this process and lies exactly over the editor; opened later, it is in
    // front of it.
    const WindowId panel = desktop.openWindow({.pid = desktop.ownProcessId(),
                                               .frame = {100, 100, 40, 20},
                                               .title = "mini",
                                               .colour = 0xffffffff});
    Recorder withPanel, withoutPanel;
    // Display rect (90, 90, 20, 20) reaches from 90 to 110, so pixel (15, 15) is screen point
    // (105, 105), inside both windows, and pixel (5, 5) is (95, 95), outside both.
    auto a =
        startOrDie(*platform.capture,
                   {DisplayRegionCaptureSource{1, Rect{90, 90, 20, 20}, {}}, {}, 30}, withPanel);
    auto b = startOrDie(*platform.capture,
                        {DisplayRegionCaptureSource{1, Rect{90, 90, 20, 20}, {panel}}, {}, 30},
                        withoutPanel);
    // One frame per stream, since both regions cover windows on the display.
    EXPECT_EQ(desktop.capture().produceFrames(), 2u);
    ASSERT_EQ(withPanel.frames.size(), 1u);
    ASSERT_EQ(withoutPanel.frames.size(), 1u);
    // Without exclusions the front window shows, which is the panel.
    EXPECT_EQ(withPanel.frames[0].image.pixel(15, 15), 0xffffffffu);
    EXPECT_EQ(withoutPanel.frames[0].image.pixel(15, 15), 0xff0000ffu) << "the window beneath";
    EXPECT_EQ(withoutPanel.frames[0].image.pixel(5, 5), 0xff000000u) << "no window: black";
}

TEST_F(FakeCaptureTest, ActivityTellsStillFromStalled) {
    Recorder recorder;
    auto stream = startOrDie(*platform.capture, {WindowCaptureSource{editor}, {}, 30}, recorder);
    ASSERT_TRUE(stream);
    // No frame has been produced yet.
    EXPECT_EQ(stream->activity(), CaptureActivity::starting);
    desktop.capture().produceFrame(editor);
    // A frame arrived but the window's content has not changed since.
    EXPECT_EQ(stream->activity(), CaptureActivity::still);
    desktop.setWindowColour(editor, 0xff123456);
    // The content changed after the last frame, so new frames are expected.
    EXPECT_EQ(stream->activity(), CaptureActivity::delivering);
    desktop.capture().produceFrame(editor);
    desktop.setWindowMinimized(editor, true);
    // After the frame, minimising the window stops frames that would otherwise come.
    EXPECT_EQ(stream->activity(), CaptureActivity::stalled);
    EXPECT_EQ(desktop.capture().produceFrame(editor), 0u) << "a minimised window sends nothing";
    stream->stop();
    EXPECT_EQ(stream->activity(), CaptureActivity::stopped);
}

TEST_F(FakeCaptureTest, DestroyedSourceEndsTheStreamOnceAndForAll) {
    Recorder recorder;
    auto stream = startOrDie(*platform.capture, {WindowCaptureSource{editor}, {}, 30}, recorder);
    // Destroying the source reports one notFound error to the error handler and removes the stream
    // from the running streams, so later production reaches it no more.
    desktop.destroyWindow(editor);
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_EQ(recorder.errors[0].code, ErrorCode::notFound);
    EXPECT_EQ(desktop.capture().produceFrames(), 0u);
    EXPECT_TRUE(recorder.frames.empty());
    EXPECT_TRUE(desktop.capture().runningStreams().empty());
}

TEST_F(FakeCaptureTest, DeferredStartsCompleteInOrderAndSeeTheDesktopAsItIsThen) {
    // From here on starts are queued and complete only when completePendingStarts runs.
    desktop.capture().setDeferStarts(true);
    std::vector<Result<std::shared_ptr<CaptureStream>>> results;
    Recorder first, second;
    platform.capture->startStream({WindowCaptureSource{editor}, {}, 30}, first.handlers(),
                                  [&](auto r) { results.push_back(std::move(r)); });
    platform.capture->startStream({WindowCaptureSource{editor}, {}, 10}, second.handlers(),
                                  [&](auto r) { results.push_back(std::move(r)); });
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(desktop.capture().pendingStartCount(), 2u);

    // The window is destroyed after both starts were asked for but before they complete.
    desktop.destroyWindow(editor);
    // Pending starts complete in the order they were made, and each judges the desktop as it is at
    // completion, so both fail although the window existed when they were requested.
    EXPECT_EQ(desktop.capture().completePendingStarts(), 2u);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].error().code, ErrorCode::notFound);
    EXPECT_EQ(results[1].error().code, ErrorCode::notFound);
}

TEST_F(FakeCaptureTest, StopInsideAFrameHandlerEndsDelivery) {
    std::shared_ptr<CaptureStream> stream;
    int frames = 0;
    // The handler reads stream, which the completion below has set before any frame is produced.
    CaptureHandlers handlers{[&](CapturedFrame) {
                                 ++frames;
                                 stream->stop();
                             },
                             {}};
    // The completion runs inside this call, since starts are not deferred here.
    platform.capture->startStream({WindowCaptureSource{editor}, {}, 30}, handlers,
                                  [&](auto r) { stream = *r; });
    ASSERT_TRUE(stream);
    desktop.capture().produceFrame(editor);
    // The stream was stopped during the first frame, so this second frame reaches no handler.
    desktop.capture().produceFrame(editor);
    EXPECT_EQ(frames, 1);
}

TEST_F(FakeCaptureTest, RefusedCaptureFailsStartsAndThumbnails) {
    // Refusing capture affects both stream starts and thumbnails, and the permissions service
    // reports it as well.
    desktop.refuseScreenCapture();
    Recorder recorder;
    std::optional<Error> startError, thumbnailError;
    platform.capture->startStream({WindowCaptureSource{editor}, {}, 30}, recorder.handlers(),
                                  [&](auto r) { startError = r.error(); });
    platform.capture->thumbnail(editor, {100, 100}, [&](auto r) { thumbnailError = r.error(); });
    ASSERT_TRUE(startError);
    ASSERT_TRUE(thumbnailError);
    EXPECT_EQ(startError->code, ErrorCode::unavailable);
    EXPECT_EQ(thumbnailError->code, ErrorCode::unavailable);
    EXPECT_FALSE(platform.permissions->screenCaptureGranted());
    EXPECT_FALSE(platform.permissions->screenCaptureGaps().empty());
}

} // namespace
} // namespace quillet
