// The mark over a mini window's last picture while its source is minimised or on another
// desktop, over the fake desktop: it follows the window manager's placement events, the last
// picture stays without an error text, and a capture that ended meanwhile starts again when
// the source is back.
#include "app/localization/L10n.h"
#include "app/miniwindow/FloatingWindowController.h"
#include "app/miniwindow/FrameView.h"
#include "app/miniwindow/MiniWindowView.h"
#include "app/miniwindow/SourceStateMarkView.h"
#include "tests/app/miniwindow/MiniWindowTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quillet {
namespace {

// Two colours the source can be painted in, so a picture taken before a change can be told from
// one taken after it; every comparison masks them to their low 24 bits.
constexpr std::uint32_t sourceBlue = 0xff2040c0;
constexpr std::uint32_t sourceGreen = 0xff20c040;

// Each test starts with one source window, opened in SetUp and painted blue; pin() makes the mini
// window for it, and TearDown closes that mini window if the test has not reset it.
class SourceStateMarkTest : public MiniWindowFixture {
protected:
    void SetUp() override {
        MiniWindowFixture::SetUp();
        // The source exists before any mini window does, so a test can change its placement before
        // calling pin().
        window = openWindow({100, 100, 800, 450}, "Notes", sourceBlue);
    }
    // Pins the window and, when it is on screen, waits for its first frame.
    void pin() {
        // A settle() after show() lets the queued work of showing run before a frame is produced,
        // and a second settle() lets that frame reach the frame view.
        controller = std::make_unique<FloatingWindowController>(services(), record(window));
        controller->show();
        settle();
        desktop.capture().produceFrame(window);
        settle();
        // A source that is off screen, such as one minimised before pinning, gives no first
        // picture to wait for. An ASSERT inside this helper ends only pin(), not the calling test.
        if (desktop.window(window)->isOnScreen()) {
            ASSERT_TRUE(comesToShow(desktop.window(window)->colour)) << "no first picture";
        }
    }
    void TearDown() override {
        // The third test resets the controller at the end of each case, so it can be null here.
        if (controller)
            controller->close();
        MiniWindowFixture::TearDown();
    }

    const SourceStateMarkView& mark() const { return controller->view().sourceStateMark(); }
    // isVisibleTo asks whether the mark would show whenever the view does, so the answer does not
    // depend on the mini window being exposed.
    bool markShown() const { return mark().isVisibleTo(&controller->view()); }
    std::uint32_t shownColour() const {
        // Reads the pixel at the centre of the image the frame view is currently showing.
        return centreColour(controller->frameView().currentImage());
    }
    // Frames reach the picture at the mini window's frame rate: waits for `colour` to show.
    bool comesToShow(std::uint32_t colour) const {
        // Polls until the centre pixel matches; the expected colour is masked to 24 bits before it
        // is compared.
        return waitUntil([&] { return shownColour() == (colour & 0xffffff); });
    }

    WindowId window = 0;
    std::unique_ptr<FloatingWindowController> controller;
};

TEST_F(SourceStateMarkTest, TheMarkFollowsTheSourcesPlacement) {
    pin();
    ASSERT_FALSE(markShown()) << "a live source is not marked";

    // The expected states say that a sticky window counts as live even off the current desktop,
    // that being minimised outranks being on another desktop, and that raising a window makes it
    // live again.
    const struct {
        const char* name;
        std::function<void(FakeDesktop&, WindowId)> change;
        SourceWindowState state;
    } steps[] = {
        {"minimised", [](FakeDesktop& d, WindowId w) { d.setWindowMinimized(w, true); },
         SourceWindowState::minimized},
        {"restored", [](FakeDesktop& d, WindowId w) { d.setWindowMinimized(w, false); },
         SourceWindowState::live},
        {"moved to another desktop",
         [](FakeDesktop& d, WindowId w) { d.setWindowOnCurrentDesktop(w, false); },
         SourceWindowState::onAnotherDesktop},
        {"made sticky there", [](FakeDesktop& d, WindowId w) { d.setWindowSticky(w, true); },
         SourceWindowState::live},
        {"no longer sticky", [](FakeDesktop& d, WindowId w) { d.setWindowSticky(w, false); },
         SourceWindowState::onAnotherDesktop},
        {"minimised while on another desktop",
         [](FakeDesktop& d, WindowId w) { d.setWindowMinimized(w, true); },
         SourceWindowState::minimized},
        {"activated, which brings it here restored",
         [](FakeDesktop& d, WindowId w) { d.raiseWindow(w); }, SourceWindowState::live},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Each step changes the placement, lets the placement event arrive, and then checks the
        // state, the mark, the picture and the error together.
        step.change(desktop, window);
        settle();
        EXPECT_EQ(controller->sourceState(), step.state);
        // sourceStateMark gives no text for a live source, so the mark must be hidden exactly when
        // the optional is empty.
        const auto text = sourceStateMark(step.state);
        EXPECT_EQ(markShown(), text.has_value());
        EXPECT_EQ(mark().text(), text ? L10n::text(*text) : QString());
        EXPECT_EQ(shownColour(), sourceBlue & 0xffffff) << "the last picture stays";
        EXPECT_FALSE(controller->frameView().isShowingError());
    }
    // The two away states must read differently to the user.
    EXPECT_NE(L10n::text(*sourceStateMark(SourceWindowState::minimized)),
              L10n::text(*sourceStateMark(SourceWindowState::onAnotherDesktop)));

    // Closing removes the mini window's placement observer, so the minimise that follows reaches
    // no one and the mark stays hidden.
    controller->close();
    EXPECT_EQ(desktop.placementObservers().size(), 0u) << "closing ends the watch";
    desktop.setWindowMinimized(window, true);
    EXPECT_FALSE(markShown()) << "a closed mini window hears nothing more";
}

TEST_F(SourceStateMarkTest, ASourceMinimisedBeforePinningIsMarkedFromTheStart) {
    desktop.setWindowMinimized(window, true);
    // pin() skips waiting for a first picture here, because the source is off screen.
    pin();
    EXPECT_EQ(controller->sourceState(), SourceWindowState::minimized);
    EXPECT_TRUE(markShown());

    // The source is repainted green before it is restored, so the picture that follows can only
    // have come from a capture running after the restore.
    desktop.setWindowColour(window, sourceGreen);
    desktop.setWindowMinimized(window, false);
    settle();
    EXPECT_FALSE(markShown());
    // produceFrame reports how many streams received the frame: exactly one means the capture is
    // running for this source.
    ASSERT_EQ(desktop.capture().produceFrame(window), 1u) << "the capture runs for it";
    EXPECT_TRUE(comesToShow(sourceGreen));
}

// A stream that gives up while the source is away leaves the last picture as it was and starts
// again by itself once the source is back; while the source is here the error shows as ever.
TEST_F(SourceStateMarkTest, ACaptureThatEndsWhileTheSourceIsAwayResumesWhenItIsBack) {
    const struct {
        const char* name;
        // `away` is true to send the source away and false to bring it back; the desktop case
        // inverts it, because being away there means not being on the current desktop.
        std::function<void(FakeDesktop&, WindowId, bool away)> place;
    } cases[] = {
        {"minimised", [](FakeDesktop& d, WindowId w, bool away) { d.setWindowMinimized(w, away); }},
        {"on another desktop",
         [](FakeDesktop& d, WindowId w, bool away) { d.setWindowOnCurrentDesktop(w, !away); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case pins afresh, and the previous case left the source green, so blue is restored
        // before pinning.
        desktop.setWindowColour(window, sourceBlue);
        pin();

        c.place(desktop, window, true);
        settle();
        // The stream ends while the source is away. The expected result is no error text, the last
        // blue picture kept, the mark shown, and no stream left running.
        desktop.capture().endStreams(window, {ErrorCode::notFound, "the window is not on screen"});
        settle();
        EXPECT_FALSE(controller->frameView().isShowingError()) << "the mark says why";
        EXPECT_EQ(shownColour(), sourceBlue & 0xffffff);
        EXPECT_TRUE(markShown());
        EXPECT_TRUE(desktop.capture().runningStreams().empty());

        // Green again, so that only the restarted capture can produce what shows next.
        desktop.setWindowColour(window, sourceGreen);
        c.place(desktop, window, false);
        settle();
        EXPECT_FALSE(markShown());
        EXPECT_EQ(desktop.capture().runningStreams().size(), 1u) << "the capture starts again";
        EXPECT_EQ(desktop.capture().produceFrame(window), 1u);
        EXPECT_TRUE(comesToShow(sourceGreen)) << "the picture is live again";

        // Once the source is back, a stream that ends must show its error as usual.
        desktop.capture().endStreams(window, {ErrorCode::unavailable, "the server failed"});
        settle();
        EXPECT_TRUE(controller->frameView().isShowingError())
            << "an error while the source is here is shown";
        // Closing and resetting lets the next case's pin() build a new controller and lets
        // TearDown skip this one; settle() lets the closing finish first.
        controller->close();
        controller.reset();
        settle();
    }
}

} // namespace
} // namespace quillet
