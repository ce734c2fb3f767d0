// The capture session over the fake desktop: start/stop races, restarts after errors, the
// frame rate, the one-slot frame hand-off to the main thread, display regions without our own
// windows, and nothing delivered once the session is gone.
#include "app/capture/CaptureSession.h"
#include "app/localization/L10n.h"
#include "core/localization/LocalizedMessage.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakePictures.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace quillet {
namespace {

// Runs what the capture side queued for the main thread.
void runMainThread() {
    // Repeats the pair of calls so that events posted while earlier ones are being handled also
    // run, as when a completion is queued after a start finishes.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Keeps every completion status in call order, so a test can count them and check which ones
// succeeded. The lambda captures this, so an Outcomes must outlive any session still holding its
// completions.
struct Outcomes {
    std::vector<Status> statuses;

    CaptureSession::Completion record() {
        return [this](const Status& status) { statuses.push_back(status); };
    }
};

// Each test gets a fresh fake desktop with one application (pid 300) and its 40 x 20 window, plus
// the platform services built over that desktop. The frames and errors fields gather whatever
// sessions report through their callbacks.
class CaptureSessionTest : public testing::Test {
protected:
    FakeDesktop desktop;
    // Declared after desktop so that it is built from an already constructed desktop.
    Platform platform = desktop.makePlatform();
    WindowId editor = 0;
    std::vector<QImage> frames;
    std::vector<Error> errors;

    void SetUp() override {
        desktop.launchApplication({300, "Editor", "org.example.editor", {}});
        editor = desktop.openWindow(
            {.pid = 300, .frame = {100, 100, 40, 20}, .title = "notes", .colour = 0xff0000ff});
    }

    // Looks the window up through the window server. A missing record or a failed lookup fails the
    // test but still returns a default record, so the caller can go on.
    WindowRecord record(WindowId id) {
        auto found = platform.windowServer->shareableWindow(id);
        EXPECT_TRUE(found && *found);
        return found && *found ? **found : WindowRecord{};
    }

    // Creates a session pinned to the editor's window, with the fixture's callbacks already
    // attached.
    std::unique_ptr<CaptureSession> windowSession() {
        return observed(std::make_unique<CaptureSession>(*platform.capture, record(editor)));
    }

    // The callbacks capture this. That works because a test's local sessions are destroyed before
    // the fixture's members.
    std::unique_ptr<CaptureSession> observed(std::unique_ptr<CaptureSession> session) {
        session->onFrame = [this](const QImage& image, std::uint64_t) { frames.push_back(image); };
        session->onError = [this](const Error& error) { errors.push_back(error); };
        return session;
    }

    // Counts calls into the fake's start entry point, while runningStreams counts the streams
    // still alive; a start that was later stopped adds to the first count but not to the second.
    std::size_t serviceStarts() const { return desktop.callCount("capture.startStream"); }
    std::size_t runningStreams() const { return desktop.capture().runningStreams().size(); }
};

// Two starts made while the first is deferred share one pending start, and both completions
// succeed once it completes. A third start on a running session succeeds without a second service
// call.
TEST_F(CaptureSessionTest, AStartWhileRunningOrStartingMakesNoSecondStream) {
    auto session = windowSession();
    // With starts deferred, the fake holds each start until completePendingStarts.
    desktop.capture().setDeferStarts(true);
    Outcomes outcomes;
    session->start(outcomes.record());
    session->start(outcomes.record());
    EXPECT_TRUE(session->isStarting());
    EXPECT_EQ(desktop.capture().pendingStartCount(), 1u) << "overlapping starts share one start";

    desktop.capture().completePendingStarts();
    runMainThread();
    ASSERT_EQ(outcomes.statuses.size(), 2u);
    EXPECT_TRUE(outcomes.statuses[0] && outcomes.statuses[1]);
    EXPECT_TRUE(session->isRunning());

    // The session is already running, so this completion succeeds with serviceStarts still at 1.
    session->start(outcomes.record());
    runMainThread();
    ASSERT_EQ(outcomes.statuses.size(), 3u);
    EXPECT_TRUE(outcomes.statuses[2]);
    EXPECT_EQ(serviceStarts(), 1u);
    EXPECT_EQ(runningStreams(), 1u);
}

// In both cases the first completion reports cancelled, because a stop followed it. The stream the
// fake starts late must then be stopped, unless a later start claims it.
TEST_F(CaptureSessionTest, AStopThatComesLastWinsOverAPendingStart) {
    struct Case {
        const char* name;
        // After the stop: start again before the pending start completes.
        bool restart;
        std::size_t expectedRunning;
    };
    // For "stop last", the sequence start, stop, complete leaves 0 streams and an idle session.
    // For "start after stop", the extra start leaves 1 stream and a second, successful status.
    for (const Case& c : {Case{"stop last", false, 0}, Case{"start after stop", true, 1}}) {
        SCOPED_TRACE(c.name);
        desktop.capture().setDeferStarts(true);
        auto session = windowSession();
        Outcomes outcomes;
        session->start(outcomes.record());
        session->stop();
        if (c.restart) {
            session->start(outcomes.record());
        }
        desktop.capture().completePendingStarts();
        runMainThread();

        EXPECT_EQ(runningStreams(), c.expectedRunning) << "an orphan stream is left running";
        EXPECT_EQ(session->isRunning(), c.restart);
        ASSERT_GE(outcomes.statuses.size(), 1u);
        ASSERT_FALSE(outcomes.statuses[0]);
        EXPECT_EQ(outcomes.statuses[0].error().code, ErrorCode::cancelled);
        if (c.restart) {
            ASSERT_EQ(outcomes.statuses.size(), 2u);
            EXPECT_TRUE(outcomes.statuses[1]);
        }

        // Turning deferral off lets the next frame flow. A frame reaches onFrame only in the case
        // where the session ended up running.
        frames.clear();
        desktop.capture().setDeferStarts(false);
        desktop.capture().produceFrame(editor);
        runMainThread();
        EXPECT_EQ(frames.size(), c.restart ? 1u : 0u);
        // Destroying the session must end its stream once the main thread has run.
        session.reset();
        runMainThread();
        EXPECT_EQ(runningStreams(), 0u);
    }
}

// The frame rate is read again at each start: 12 for the first stream, 7 for the second.
TEST_F(CaptureSessionTest, AStartAfterStopUsesTheCurrentFrameRate) {
    auto session = windowSession();
    session->frameRate = 12;
    session->start();
    runMainThread();
    session->stop();
    EXPECT_EQ(runningStreams(), 0u);
    EXPECT_EQ(desktop.callCount("capture.stop"), 1u);

    session->frameRate = 7;
    session->start();
    runMainThread();
    ASSERT_EQ(runningStreams(), 1u);
    EXPECT_EQ(desktop.capture().runningStreams()[0].frameRate, 7);
    EXPECT_EQ(serviceStarts(), 2u);
    // The second stop makes no service call, so capture.stop is counted once per running stream.
    session->stop();
    session->stop();
    EXPECT_EQ(desktop.callCount("capture.stop"), 2u) << "a second stop does nothing";
}

TEST_F(CaptureSessionTest, AStreamThatEndsWithAnErrorReportsOnceAndALaterStartRestarts) {
    auto session = windowSession();
    session->start();
    runMainThread();
    // The fake ends the running stream with an error. The session reports it once through onError
    // and becomes idle.
    desktop.capture().endStreams(editor, Error{ErrorCode::unavailable, "the server failed"});
    runMainThread();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].description, "the server failed");
    EXPECT_FALSE(session->isRunning());

    Outcomes outcomes;
    // A start after the error reaches the service again (serviceStarts becomes 2). Frames then
    // flow and no further error appears.
    session->start(outcomes.record());
    runMainThread();
    ASSERT_EQ(outcomes.statuses.size(), 1u);
    EXPECT_TRUE(outcomes.statuses[0]);
    EXPECT_EQ(serviceStarts(), 2u);
    desktop.capture().produceFrame(editor);
    runMainThread();
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(CaptureSessionTest, AFailedStartLeavesTheSessionIdleWithTheServiceError) {
    auto session = windowSession();
    // With the window gone, the service refuses the start with notFound. The completion passes
    // that code on, and the session is left neither running nor starting.
    desktop.destroyWindow(editor);
    Outcomes outcomes;
    session->start(outcomes.record());
    runMainThread();
    ASSERT_EQ(outcomes.statuses.size(), 1u);
    ASSERT_FALSE(outcomes.statuses[0]);
    EXPECT_EQ(outcomes.statuses[0].error().code, ErrorCode::notFound);
    EXPECT_FALSE(session->isRunning());
    EXPECT_FALSE(session->isStarting());
}

TEST_F(CaptureSessionTest, FrameRatesBelowOneAreStoredAsOneAndReachTheRunningStream) {
    auto session = windowSession();
    session->start();
    runMainThread();
    struct Case {
        int requested;
        int stored;
    };
    // Requested rate to stored rate: 0 becomes 1, -5 becomes 1, 1 stays 1, 24 stays 24. Each
    // stored value also reaches the running stream, and each call gets one successful completion.
    for (const Case& c : {Case{0, 1}, Case{-5, 1}, Case{1, 1}, Case{24, 24}}) {
        Outcomes outcomes;
        session->updateFrameRate(c.requested, outcomes.record());
        runMainThread();
        EXPECT_EQ(session->frameRate, c.stored) << c.requested;
        ASSERT_EQ(runningStreams(), 1u);
        EXPECT_EQ(desktop.capture().runningStreams()[0].frameRate, c.stored) << c.requested;
        ASSERT_EQ(outcomes.statuses.size(), 1u);
        EXPECT_TRUE(outcomes.statuses[0]);
    }
    session->stop();
    // With no stream and no completion, only the stored field changes.
    session->updateFrameRate(9);
    EXPECT_EQ(session->frameRate, 9) << "without a stream only the field changes";
}

TEST_F(CaptureSessionTest, FramesFollowTheSourceSizeWithoutReconfiguringTheStream) {
    auto windowPin = windowSession();
    // This region is tied to the editor's window with the relative part {0, 0, 0.5, 1}. After the
    // resize to 80 x 60, its frames come out 40 x 60, the left half.
    auto regionPin = observed(std::make_unique<CaptureSession>(
        *platform.capture, *platform.screens,
        ScreenRegion{1, {100, 100, 20, 20}, record(editor), Rect{0, 0, 0.5, 1}},
        CaptureSession::OwnWindows{}));
    auto displayPin = observed(std::make_unique<CaptureSession>(
        *platform.capture, *platform.screens, ScreenRegion{1, {0, 0, 50, 30}, {}, {}},
        CaptureSession::OwnWindows{}));
    for (auto* session : {windowPin.get(), regionPin.get(), displayPin.get()}) {
        session->start();
    }
    runMainThread();
    // Each session gets the new size twice, the second time with fractional values. That gives six
    // completions in all, and the stream is neither reconfigured nor restarted.
    desktop.resizeWindow(editor, {80, 60});
    Outcomes outcomes;
    for (auto* session : {windowPin.get(), regionPin.get(), displayPin.get()}) {
        session->updateSourceSize({80, 60}, outcomes.record());
        session->updateSourceSize({80.4, 59.6}, outcomes.record());
    }
    runMainThread();
    EXPECT_EQ(outcomes.statuses.size(), 6u);
    EXPECT_EQ(desktop.callCount("capture.setOutputSizes"), 0u);
    EXPECT_EQ(serviceStarts(), 3u) << "a size change does not restart a stream";

    frames.clear();
    // One frame comes from each of the three streams. The window frame follows the resize, the
    // half region follows it at half the width, and the display region keeps its own 50 x 30.
    desktop.capture().produceFrames();
    runMainThread();
    ASSERT_EQ(frames.size(), 3u);
    std::vector<QSize> sizes;
    for (const QImage& image : frames) {
        sizes.push_back(image.size());
    }
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), QSize(80, 60)), 1) << "whole window";
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), QSize(40, 60)), 1) << "left half";
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), QSize(50, 30)), 1) << "display region";
}

TEST_F(CaptureSessionTest, OnlyTheLatestFrameReachesAStalledMainThreadAndWithoutACopy) {
    auto session = windowSession();
    session->start();
    runMainThread();
    const std::uint32_t colours[] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff};
    PixelImage last;
    // Four pictures are produced without running the main thread, so each frame replaces the one
    // still waiting in the single hand-off slot.
    for (std::uint32_t colour : colours) {
        last = solidPicture(40, 20, colour);
        desktop.setWindowPicture(editor, last);
        ASSERT_EQ(desktop.capture().produceFrame(editor), 1u);
    }
    runMainThread();
    ASSERT_EQ(frames.size(), 1u) << "queued frames were delivered instead of the latest";
    // The delivered pixel must match the colour of the last picture written.
    EXPECT_EQ(frames[0].pixel(5, 5), QColor(Qt::white).rgb());
    // The delivered QImage must point at the picture's own buffer, showing the frame was wrapped
    // rather than copied.
    EXPECT_EQ(frames[0].constBits(), last.pixels.get()) << "the frame was copied";
}

TEST_F(CaptureSessionTest, FramesComeAtTheShownSizeFromTheFirstOneAndFollowIt) {
    // The editor's window is 40 x 20.
    auto session = windowSession();
    // A box set before start must already be in the stream's configuration when the stream begins.
    session->setShownSize(FrameConsumer::miniWindow, Size{20, 10});
    session->start();
    runMainThread();
    ASSERT_EQ(runningStreams(), 1u);
    EXPECT_EQ(desktop.capture().runningStreams()[0].outputSize, (Size{20, 10}))
        << "a box given before the start is in the stream's configuration";
    desktop.capture().produceFrame(editor);
    runMainThread();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].size(), QSize(20, 10));

    // A box of another shape: frames keep the source's shape inside it.
    session->setShownSize(FrameConsumer::miniWindow, Size{30, 30});
    // The new box reaches the running stream at once, without running the main thread.
    EXPECT_EQ(desktop.capture().runningStreams()[0].outputSize, (Size{30, 30}));
    desktop.capture().produceFrame(editor);
    runMainThread();
    ASSERT_EQ(frames.size(), 2u);
    // The 40 x 20 source has a 2:1 shape. Fitted inside the 30 x 30 box, its width limits the
    // frame to 30 x 15.
    EXPECT_EQ(frames[1].size(), QSize(30, 15));

    const auto calls = desktop.callCount("capture.setOutputSizes");
    session->setShownSize(FrameConsumer::miniWindow, Size{30, 30});
    // Repeating an unchanged box must not reconfigure the stream.
    EXPECT_EQ(desktop.callCount("capture.setOutputSizes"), calls) << "the same box again";

    // A restart keeps the box.
    session->stop();
    // The box set earlier survives the stop and is used again by the new stream.
    session->start();
    runMainThread();
    EXPECT_EQ(desktop.capture().runningStreams()[0].outputSize, (Size{30, 30}));
}

TEST_F(CaptureSessionTest,
       APreviewLargerThanTheMiniWindowGetsTheStreamAndTheMiniWindowASecondSize) {
    auto session = windowSession();
    std::vector<QImage> previewFrames;
    session->onPreviewFrame = [&](const QImage& image) { previewFrames.push_back(image); };
    session->setShownSize(FrameConsumer::miniWindow, Size{20, 10});
    session->start();
    runMainThread();

    // The preview's box is larger than the mini window's, so it becomes the stream's main output
    // and the mini window's 20 x 10 becomes the secondary one.
    session->setShownSize(FrameConsumer::preview, Size{120, 60});
    auto config = desktop.capture().runningStreams()[0];
    EXPECT_EQ(config.outputSize, (Size{120, 60}));
    EXPECT_EQ(config.secondaryOutputSize, (Size{20, 10}));
    desktop.capture().produceFrame(editor);
    runMainThread();
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(previewFrames.size(), 1u);
    EXPECT_EQ(frames[0].size(), QSize(20, 10)) << "the mini window draws its own size";
    EXPECT_EQ(previewFrames[0].size(), QSize(120, 60));
    // Point (10, 5) in 20 x 10 and point (60, 30) in 120 x 60 are both the centre. Equal colours
    // there show that both sizes come from one grab.
    EXPECT_EQ(frames[0].pixel(10, 5), previewFrames[0].pixel(60, 30)) << "one grab, two sizes";

    // The preview goes: one size again, the mini window's.
    session->setShownSize(FrameConsumer::preview, std::nullopt);
    // With the preview box removed, the stream is back to a single output at the mini window's
    // size.
    config = desktop.capture().runningStreams()[0];
    EXPECT_EQ(config.outputSize, (Size{20, 10}));
    EXPECT_TRUE(config.secondaryOutputSize.isEmpty());
    desktop.capture().produceFrame(editor);
    runMainThread();
    EXPECT_EQ(previewFrames.size(), 1u) << "a hidden preview gets no frames";
    EXPECT_EQ(frames.back().size(), QSize(20, 10));
}

// The delivery counter also counts frames that were replaced before the main thread ran, and a
// restart does not reset it: 3 + 1 = 4. The read path is none until the first frame arrives, and
// none again after a stop.
TEST_F(CaptureSessionTest, DeliveredFramesAreCountedAcrossRestartsAndReplacedFrames) {
    auto session = windowSession();
    session->start();
    runMainThread();
    EXPECT_EQ(session->readPath(), CaptureReadPath::none);
    for (int i = 0; i < 3; ++i)
        desktop.capture().produceFrame(editor);
    runMainThread();
    EXPECT_EQ(frames.size(), 1u) << "a stalled main thread sees the latest only";
    EXPECT_EQ(session->framesDelivered(), 3u) << "but all three were delivered";
    EXPECT_EQ(session->readPath(), CaptureReadPath::sharedMemory);

    session->stop();
    EXPECT_EQ(session->readPath(), CaptureReadPath::none);
    session->start();
    runMainThread();
    desktop.capture().produceFrame(editor);
    runMainThread();
    EXPECT_EQ(session->framesDelivered(), 4u);
}

TEST_F(CaptureSessionTest, NothingIsDeliveredAfterTheSessionIsGone) {
    auto session = windowSession();
    session->start();
    runMainThread();
    // A frame and an error are both queued for the main thread before the session is destroyed;
    // neither callback may run afterwards.
    desktop.capture().produceFrame(editor);
    desktop.capture().endStreams(editor, Error{ErrorCode::notFound, "the window was closed"});
    session.reset();
    runMainThread();
    EXPECT_TRUE(frames.empty());
    EXPECT_TRUE(errors.empty());

    // A start still pending when its session is destroyed must not leave the late-started stream
    // running.
    desktop.capture().setDeferStarts(true);
    session = windowSession();
    session->start();
    session.reset();
    desktop.capture().completePendingStarts();
    runMainThread();
    EXPECT_EQ(runningStreams(), 0u) << "a start completed after the session was gone kept running";
}

TEST_F(CaptureSessionTest, DisplayRegionsLeaveOutOurWindowsAndReportAMissingDisplayInWords) {
    // This window belongs to this process and lies inside the 60 x 40 display region.
    const WindowId ours = desktop.openWindow(
        {.pid = desktop.ownProcessId(), .frame = {0, 0, 30, 30}, .colour = 0xff00ff00});
    // Counts calls to the provider of our own windows; one start must call it exactly once.
    int providerCalls = 0;
    auto session = observed(std::make_unique<CaptureSession>(
        *platform.capture, *platform.screens, ScreenRegion{1, {0, 0, 60, 40}, {}, {}}, [&] {
            ++providerCalls;
            return std::vector<WindowId>{ours};
        }));
    session->start();
    runMainThread();
    ASSERT_EQ(runningStreams(), 1u);
    const auto config = desktop.capture().runningStreams()[0];
    const auto* display = std::get_if<DisplayRegionCaptureSource>(&config.source);
    ASSERT_NE(display, nullptr);
    // The provider's list is placed in the stream's source as the windows to leave out.
    EXPECT_EQ(display->excludedWindows, std::vector<WindowId>{ours});
    EXPECT_EQ(providerCalls, 1);
    desktop.capture().produceFrames();
    runMainThread();
    ASSERT_EQ(frames.size(), 1u);
    // Point (10, 10) is inside our window. With that window excluded, the fake shows black there
    // instead of its colour.
    EXPECT_EQ(frames[0].pixel(10, 10), QColor(Qt::black).rgb()) << "our window is in the picture";

    // This is the localized text of the missing-display message; both the error report and the
    // failed start must carry exactly this text.
    const std::string missingDisplay =
        L10n::text(message("无法找到所选屏幕，请重新框选。")).toStdString();
    // Only display 2 remains, so display 1, which holds the region, is gone. screensChanged makes
    // the running session report the error.
    desktop.setScreens({Screen{2, {0, 0, 800, 600}, {0, 0, 800, 600}, 1.0, "other"}});
    desktop.capture().screensChanged();
    runMainThread();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].description, missingDisplay);

    Outcomes outcomes;
    // The display is still missing, so the start fails with the same text, and serviceStarts stays
    // at 1 because the service is never asked.
    session->start(outcomes.record());
    runMainThread();
    ASSERT_EQ(outcomes.statuses.size(), 1u);
    ASSERT_FALSE(outcomes.statuses[0]);
    EXPECT_EQ(outcomes.statuses[0].error().description, missingDisplay);
    EXPECT_NE(missingDisplay, "") << "the catalog has no text for the message";
    EXPECT_EQ(serviceStarts(), 1u) << "a start on a missing display reached the service";
}

} // namespace
} // namespace quillet
