// The enlarged preview over the fake desktop: the hover delay, the hide delay and the move from
// a mini window into its preview, one preview across all mini windows and the hand-over
// between two of them (with the session's clock injected), Escape's suppression, stale
// scheduled shows, the preview following its mini window's size, what hiding, closing and
// restoring do to it, scroll forwarding, and its frames at its own size.
#include "app/actions/GlobalActionController.h"
#include "app/arrangement/PanelArrangement.h"
#include "app/miniwindow/FloatingWindowController.h"
#include "app/miniwindow/FrameView.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "app/miniwindow/MiniWindowView.h"
#include "app/pinning/PinController.h"
#include "app/pinning/PinServices.h"
#include "app/preview/PreviewCoordinator.h"
#include "app/preview/PreviewWindowController.h"
#include "app/registry/MiniWindowRegistry.h"
#include "core/placement/PreviewPlacement.h"
#include "core/preferences/VindlePreferences.h"
#include "tests/app/miniwindow/MiniWindowTestSupport.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

// Runs on the fake desktop from MiniWindowFixture, with one registry and one PreviewCoordinator
// whose clock reads the `clock` field. Tests move session time by adding to that field instead of
// waiting. registry is declared before coordinator because the coordinator is built from it.
class PreviewHoverTest : public MiniWindowFixture {
protected:
    void SetUp() override {
        MiniWindowFixture::SetUp();
        // Every test starts with a 0.2 s hover delay unless it sets another one.
        setDelay(0.2);
    }
    void TearDown() override {
        // Closes every registered pin before the fixture's desktop and platform are torn down.
        registry.closeAll();
        MiniWindowFixture::TearDown();
    }

    // Writes straight to the preferences store and ignores the returned status.
    void setDelay(double seconds) { (void)preferences.store->set("previewDelay", seconds); }

    // A window pin, coordinated, registered and shown, with its first frame drawn.
    FloatingWindowController& pin(Rect frame = {100, 100, 800, 450},
                                  std::uint32_t colour = 0xff2040c0) {
        const WindowId id = openWindow(frame, "Notes", colour);
        // The services also carry the event poster, the motion preference and a compositor check.
        // That check reads `compositorRunning` at each call, so a test can change it between
        // hovers.
        MiniWindowServices withPreview = services();
        withPreview.eventPoster = platform.eventPoster.get();
        withPreview.motionPreference = platform.motionPreference.get();
        withPreview.compositorRunning = [this] { return compositorRunning; };
        MiniWindowRegistry::ControllerPtr made(
            new FloatingWindowController(std::move(withPreview), record(id)));
        // The controller is placed among the existing panel frames and coordinated before it is
        // registered, so the coordinator knows it before any hover.
        made->place(registry.panelFrames());
        coordinator.coordinatePreview(*made);
        FloatingWindowController& controller = registry.addWindowPin(id, std::move(made));
        controller.show();
        settle();
        // A first frame is produced and settled so the preview has a picture to start from.
        desktop.capture().produceFrame(id);
        settle();
        return controller;
    }

    static void enter(QWidget& view) {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&view, &event);
    }
    static void leave(QWidget& view) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(&view, &event);
    }
    // The pointer moves (the geometry poll reads it) and the view hears of it.
    void enterMini(FloatingWindowController& c) {
        // The pointer is moved first so a geometry poll, which reads the pointer, agrees with the
        // enter event.
        desktop.movePointer(centreOf(c.panelFrame()));
        enter(c.view());
    }
    // Out of the mini window to `outside`, which is out of the preview too: the offscreen
    // toolkit may have sent the preview an enter event of its own when it showed.
    void leaveMini(FloatingWindowController& c) {
        desktop.movePointer(outside);
        leave(c.view());
        if (c.isPreviewVisible())
            leave(c.preview()->view());
    }
    void enterPreview(FloatingWindowController& c) {
        desktop.movePointer(centreOf(c.preview()->frame()));
        enter(c.preview()->view());
    }
    void leavePreview(FloatingWindowController& c) {
        desktop.movePointer(outside);
        leave(c.preview()->view());
    }
    static Point centreOf(const Rect& r) { return {r.midX(), r.midY()}; }
    static bool previewShows(const FloatingWindowController& c) { return c.isPreviewVisible(); }
    // Hovers the mini window and waits for its preview.
    bool hoverUntilShown(FloatingWindowController& c) {
        enterMini(c);
        return waitUntil([&] { return c.isPreviewVisible(); });
    }
    // The pointer (screen space) at the middle of `frame`, then one geometry poll.
    void pointAt(const Rect& frame, FloatingWindowController& c) {
        desktop.movePointer(centreOf(frame));
        c.pollSourceGeometry();
    }
    Rect expectedPreviewFrame(const FloatingWindowController& c) const {
        // Uses the same inputs the preview uses: the mini window's size, the main screen's visible
        // frame and the effective preview scale.
        return PreviewPlacement::previewFrame(c.panelFrame().size(),
                                              platform.screens->mainScreen()->visibleFrame,
                                              VindlePreferences::effectivePreviewScale());
    }
    // Each edge may differ by up to 1 to allow for rounding.
    static void expectRectNear(const Rect& actual, const Rect& expected) {
        EXPECT_NEAR(actual.x, expected.x, 1);
        EXPECT_NEAR(actual.y, expected.y, 1);
        EXPECT_NEAR(actual.width, expected.width, 1);
        EXPECT_NEAR(actual.height, expected.height, 1);
    }

    // Screen space: the bottom-left corner, clear of every mini window and preview.
    static constexpr Point outside{1, 1};
    // The session reads this as the current time. Tests add to it to land inside or outside the
    // grace after a hide.
    double clock = 1000;
    bool compositorRunning = true;
    MiniWindowRegistry registry;
    PreviewCoordinator coordinator{registry, [this] { return clock; }};
};

TEST_F(PreviewHoverTest, HoverWaitsTheDelayThenShowsTheEnlargedPictureAtItsOwnSize) {
    FloatingWindowController& mini = pin();
    const auto outputSize = [&] { return desktop.capture().runningStreams().at(0).outputSize; };
    // While only the mini window shows, the stream is 384×216. Later, 1152×648 is exactly three
    // times that, the preview's size.
    ASSERT_EQ(outputSize(), (Size{384, 216}));

    enterMini(mini);
    // Entering only schedules the show; nothing is visible until the 0.2 s delay passes.
    EXPECT_TRUE(mini.hasPendingPreviewShow());
    EXPECT_FALSE(previewShows(mini)) << "shown before the delay";
    ASSERT_TRUE(waitUntil([&] { return previewShows(mini); }));
    EXPECT_FALSE(mini.hasPendingPreviewShow());

    // Three times the mini window, centred on the visible frame, with the picture it had.
    expectRectNear(mini.preview()->frame(), expectedPreviewFrame(mini));
    EXPECT_EQ(centreColour(mini.preview()->view().frameView().currentImage()), 0x2040c0u);
    EXPECT_TRUE(mini.preview()->isFading()) << "a waited-for preview fades in";
    EXPECT_EQ(coordinator.session().activeID(), mini.previewIdentity());
    // The stream now makes the preview's size, and the mini window's from the same grab.
    EXPECT_EQ(outputSize(), (Size{1152, 648}));
    desktop.capture().produceFrame(mini.target->id);
    ASSERT_TRUE(waitUntil([&] {
        return mini.preview()->view().frameView().currentImage().size() == QSize(1152, 648);
    }));

    // Leaving: hidden after the hide delay, and the stream goes back to the mini window's size.
    leaveMini(mini);
    // Leaving schedules a hide rather than hiding at once. Afterwards the session has no active
    // preview and records the dismissal at the current clock.
    EXPECT_TRUE(mini.hasPendingPreviewHide());
    EXPECT_TRUE(previewShows(mini)) << "hidden before the hide delay";
    ASSERT_TRUE(waitUntil([&] { return !previewShows(mini); }));
    EXPECT_EQ(outputSize(), (Size{384, 216}));
    EXPECT_FALSE(coordinator.session().activeID());
    EXPECT_EQ(coordinator.session().dismissedAt(), clock);
}

TEST_F(PreviewHoverTest, WhetherThePreviewFades) {
    // Only a waited-for preview fades: a positive delay, reduce motion off and a compositing
    // manager running. Any one of these missing shows it without a fade.
    const struct {
        const char* name;
        double delay;
        bool reduceMotion;
        bool compositor;
        bool fades;
    } cases[] = {
        {"waited for", 0.05, false, true, true},
        {"reduce motion", 0.05, true, true, false},
        {"no compositing manager", 0.05, false, false, false},
        {"no delay", 0, false, true, false},
        {"a negative delay counts as none", -1, false, true, false},
    };
    FloatingWindowController& mini = pin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setDelay(c.delay);
        desktop.setReduceMotion(c.reduceMotion);
        compositorRunning = c.compositor;
        // Moving 10 s on puts each hover outside the grace left by the previous case's hide, so
        // the delay applies again.
        clock += 10;
        enterMini(mini);
        // With a delay of zero or less, the show happens during the enter event itself.
        if (c.delay <= 0) {
            EXPECT_TRUE(previewShows(mini)) << "no delay shows the preview at once";
        }
        ASSERT_TRUE(waitUntil([&] { return previewShows(mini); }));
        EXPECT_EQ(mini.preview()->isFading(), c.fades);
        leaveMini(mini);
        ASSERT_TRUE(waitUntil([&] { return !previewShows(mini); }));
        // Once hidden, no fade is left running and the panel's opacity is back at 1.
        EXPECT_FALSE(mini.preview()->isFading()) << "a fade outlived its preview";
        EXPECT_DOUBLE_EQ(mini.preview()->panel().windowOpacity(), 1.0);
    }
}

TEST_F(PreviewHoverTest, MovingFromTheMiniWindowIntoThePreviewKeepsItOpen) {
    FloatingWindowController& mini = pin();
    ASSERT_TRUE(hoverUntilShown(mini));
    // Leaving the mini window schedules a hide, and entering the preview cancels it; 300 ms later
    // the preview still shows.
    leaveMini(mini);
    enterPreview(mini);
    EXPECT_FALSE(mini.hasPendingPreviewHide());
    QTest::qWait(300);
    EXPECT_TRUE(previewShows(mini));

    // Leaving the preview for the mini window keeps it too; leaving both hides it.
    leavePreview(mini);
    enterMini(mini);
    QTest::qWait(300);
    EXPECT_TRUE(previewShows(mini));
    leaveMini(mini);
    EXPECT_TRUE(waitUntil([&] { return !previewShows(mini); }));
}

TEST_F(PreviewHoverTest, ALaterHoverChangeDropsAScheduledShow) {
    FloatingWindowController& mini = pin();
    // Hide while the show is pending: nothing shows, ever.
    enterMini(mini);
    ASSERT_TRUE(mini.hasPendingPreviewShow());
    // Leaving before the delay cancels the pending show.
    leaveMini(mini);
    EXPECT_FALSE(mini.hasPendingPreviewShow());
    QTest::qWait(400);
    EXPECT_FALSE(mini.preview() && previewShows(mini));

    // Hovering rapidly over many mini windows leaves at most one preview, and no fade behind.
    std::vector<FloatingWindowController*> minis{&mini};
    for (int i = 0; i < 5; ++i)
        minis.push_back(&pin({double(100 + 10 * i), 100, 800, 450}));
    setDelay(0.05);
    // Round 0 leaves at once, and rounds 1 and 2 wait 40 and 80 ms against the 50 ms delay. Only
    // round 2's hovers outlast the delay, so previews show and are handed over in quick
    // succession.
    for (int round = 0; round < 3; ++round) {
        for (FloatingWindowController* c : minis) {
            enterMini(*c);
            QTest::qWait(round * 40);
            leaveMini(*c);
        }
    }
    enterMini(*minis.back());
    ASSERT_TRUE(waitUntil([&] { return previewShows(*minis.back()); }));
    QTest::qWait(300);
    int visible = 0;
    for (FloatingWindowController* c : minis) {
        visible += c->preview() && previewShows(*c) ? 1 : 0;
        if (c->preview() && !previewShows(*c)) {
            EXPECT_FALSE(c->preview()->isFading()) << "a hidden preview is still fading";
        }
    }
    // After the last hover exactly one preview is visible, and every hidden one has stopped
    // fading.
    EXPECT_EQ(visible, 1);
}

TEST_F(PreviewHoverTest, OnePreviewAtATimeAndTheNextOneComesAtOnce) {
    FloatingWindowController& a = pin({100, 100, 800, 450});
    FloatingWindowController& b = pin({100, 600, 800, 300});
    ASSERT_TRUE(hoverUntilShown(a));

    // Straight from A to B while A's preview shows: B's comes at once and A's goes.
    leaveMini(a);
    enterMini(b);
    EXPECT_TRUE(previewShows(b)) << "the switch waited for the delay";
    EXPECT_FALSE(previewShows(a));
    EXPECT_FALSE(a.hasPendingPreviewHide());
    EXPECT_FALSE(a.previewHoverState().isHovering());
    EXPECT_EQ(coordinator.session().activeID(), b.previewIdentity());
    EXPECT_FALSE(b.preview()->isFading()) << "a preview shown at once does not fade";
}

TEST_F(PreviewHoverTest, AfterAPreviewHidTheNextOneComesAtOnceOnlyWithinTheGrace) {
    const struct {
        const char* name;
        double later;
        bool atOnce;
    } cases[] = {
        {"within the grace", 0.2, true},
        {"after the grace", 0.5, false},
    };
    FloatingWindowController& a = pin({100, 100, 800, 450});
    FloatingWindowController& b = pin({100, 600, 800, 300});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(hoverUntilShown(a));
        leaveMini(a);
        ASSERT_TRUE(waitUntil([&] { return !previewShows(a); }));
        clock += c.later;
        enterMini(b);
        EXPECT_EQ(previewShows(b), c.atOnce);
        EXPECT_EQ(b.hasPendingPreviewShow(), !c.atOnce);
        ASSERT_TRUE(waitUntil([&] { return previewShows(b); }));
        leaveMini(b);
        ASSERT_TRUE(waitUntil([&] { return !previewShows(b); }));
        // Moves well past the grace so the next case's first hover on A waits the delay.
        clock += 10;
    }
}

TEST_F(PreviewHoverTest, DismissKeepsPreviewsAwayUntilThePointerHasLeftBothWindows) {
    FloatingWindowController& a = pin({100, 100, 800, 450});
    FloatingWindowController& b = pin({100, 600, 800, 300});
    // Hands the preview from A to B and back, so it ends up showing on A.
    ASSERT_TRUE(hoverUntilShown(a));
    enterMini(b);
    ASSERT_TRUE(previewShows(b));
    leaveMini(b);
    enterMini(a);
    ASSERT_TRUE(previewShows(a));

    // dismissPreviews hides at once, hides A's toolbar and cancels pending shows and hides. It
    // also clears both the active ID and the dismissal time.
    coordinator.dismissPreviews();
    EXPECT_FALSE(previewShows(a));
    EXPECT_FALSE(a.view().isToolbarVisible());
    EXPECT_FALSE(a.hasPendingPreviewShow() || a.hasPendingPreviewHide());
    EXPECT_FALSE(coordinator.session().activeID());
    EXPECT_FALSE(coordinator.session().dismissedAt());

    // The pointer rests on the mini window: neither the poll nor the view brings it back.
    pointAt(a.panelFrame(), a);
    enterMini(a);
    QTest::qWait(400);
    EXPECT_FALSE(previewShows(a));
    EXPECT_FALSE(a.hasPendingPreviewShow());

    // Out of both windows, then back: the preview comes after the delay again.
    desktop.movePointer(outside);
    a.pollSourceGeometry();
    EXPECT_FALSE(a.previewHoverState().isDismissedByEscape());
    pointAt(a.panelFrame(), a);
    EXPECT_TRUE(a.view().isToolbarVisible()) << "the poll shows the toolbar over the mini window";
    EXPECT_TRUE(a.hasPendingPreviewShow());
    EXPECT_TRUE(waitUntil([&] { return previewShows(a); }));
}

TEST_F(PreviewHoverTest, TheDismissActionReachesEveryMiniWindow) {
    FloatingWindowController& mini = pin();
    // Builds the same objects the app's action path uses, with the coordinator handed to
    // GlobalActionController.
    PinServices pinServices(platform, *platform.screens, worker, {});
    PinController pins(pinServices, registry);
    PanelArrangement arrangement(registry);
    GlobalActionController actions(registry, pins, arrangement, nullptr, &coordinator);
    ASSERT_TRUE(hoverUntilShown(mini));
    actions.handle(GlobalShortcutAction::dismissPreviews());
    EXPECT_FALSE(previewShows(mini));
    // The action marks the state as dismissed by Escape, not merely hidden.
    EXPECT_TRUE(mini.previewHoverState().isDismissedByEscape());
}

TEST_F(PreviewHoverTest, TheGeometryPollNoticesThePointerTheViewsMissed) {
    FloatingWindowController& mini = pin();
    // With no delay, a single poll with the pointer over the mini window shows the preview without
    // any enter event.
    setDelay(0);
    pointAt(mini.panelFrame(), mini);
    ASSERT_TRUE(previewShows(mini));
    // Now over the preview only: it stays; then over neither: it goes.
    pointAt(mini.preview()->frame(), mini);
    // Over the preview only, the state counts as hovering the preview. The mini window's toolbar
    // hides, and no hide of the preview is scheduled.
    EXPECT_TRUE(mini.previewHoverState().previewHovering());
    EXPECT_FALSE(mini.view().isToolbarVisible());
    EXPECT_FALSE(mini.hasPendingPreviewHide());
    desktop.movePointer(outside);
    mini.pollSourceGeometry();
    EXPECT_TRUE(waitUntil([&] { return !previewShows(mini); }));
}

TEST_F(PreviewHoverTest, SwitchedOffPreviewsHideAndAreNotScheduled) {
    FloatingWindowController& mini = pin();
    ASSERT_TRUE(hoverUntilShown(mini));
    (void)VindlePreferences::setPreviewOnHoverEnabled(false);
    leaveMini(mini);
    EXPECT_FALSE(previewShows(mini)) << "hidden at once";
    enterMini(mini);
    EXPECT_FALSE(mini.hasPendingPreviewShow());
    QTest::qWait(300);
    EXPECT_FALSE(previewShows(mini));
}

TEST_F(PreviewHoverTest, ThePreviewFollowsTheMiniWindowsSize) {
    FloatingWindowController& mini = pin();
    ASSERT_TRUE(hoverUntilShown(mini));
    // Resizing the mini window to 320 wide moves the visible preview at once, to three times that
    // width: 960.
    mini.resize(320);
    expectRectNear(mini.preview()->frame(), expectedPreviewFrame(mini));
    EXPECT_NEAR(mini.preview()->frame().width, 960, 1);

    // The source changes shape: the mini window follows once it settles, and the preview
    // with it.
    desktop.resizeWindow(mini.target->id, {450, 450});
    for (int i = 0; i < 3; ++i)
        mini.pollSourceGeometry();
    ASSERT_NEAR(mini.panelFrame().width, mini.panelFrame().height, 1);
    expectRectNear(mini.preview()->frame(), expectedPreviewFrame(mini));
}

TEST_F(PreviewHoverTest, HidingClosingAndRestoringTakeThePreviewAway) {
    const struct {
        const char* name;
        void (*act)(FloatingWindowController&);
    } cases[] = {
        {"hide the mini window", [](FloatingWindowController& c) { c.hideMiniWindow(); }},
        {"close", [](FloatingWindowController& c) { c.close(); }},
        {"a click on the mini window",
         [](FloatingWindowController& c) { c.restoreOriginalToPreview(false); }},
        {"a click in the preview",
         [](FloatingWindowController& c) {
             QTest::mouseClick(&c.preview()->view(), Qt::LeftButton, {}, QPoint(20, 20));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FloatingWindowController& mini = pin();
        ASSERT_TRUE(hoverUntilShown(mini));
        // The preview's frame is recorded before acting, to check where a click puts the source
        // window.
        const Rect place = mini.preview()->frame();
        c.act(mini);
        EXPECT_FALSE(mini.isPreviewVisible());
        EXPECT_FALSE(mini.hasPendingPreviewShow() || mini.hasPendingPreviewHide());
        // Each way of taking the preview away also clears the session's active preview.
        EXPECT_FALSE(coordinator.session().activeID()) << "the session did not hear of it";
        if (std::string(c.name).starts_with("a click")) {
            // The source window takes the preview's place (window-server space, P = 900).
            const auto window = desktop.window(mini.target->id);
            ASSERT_TRUE(window);
            // The fake window server measures y from the bottom of a 900-high screen. Example: a
            // preview at y 100 with height 648 puts the window at y 900 − 100 − 648 = 152.
            expectRectNear(window->frame,
                           {place.x, 900 - place.y - place.height, place.width, place.height});
        }
        // After "close" the controller has no preview. The other cases close the mini window here,
        // so each case starts with a fresh pin.
        if (std::string(c.name) == "close")
            EXPECT_FALSE(mini.preview()) << "a closed mini window keeps its preview";
        else
            mini.close();
        // Closed mini windows are deleted after the event that closed them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Moves past the grace so the next case's hover waits the delay.
        clock += 10;
    }
}

TEST_F(PreviewHoverTest, ThePreviewGoesWithASourceThatShrinksToALineOrChangesDisplay) {
    // Two screens side by side. The first keeps 25 units outside its visible frame, and the second
    // starts at x 1440.
    desktop.setScreens(
        {{.id = 1, .frame = {0, 0, 1440, 900}, .visibleFrame = {0, 0, 1440, 875}},
         {.id = 2, .frame = {1440, 0, 1440, 900}, .visibleFrame = {1440, 0, 1440, 900}}});
    const struct {
        const char* name;
        void (*act)(FakeDesktop&, WindowId);
    } cases[] = {
        {"shrunk to a line",
         [](FakeDesktop& d, WindowId id) {
             // A height of 1 shrinks the source to a line.
             d.setWindowFrame(id, {100, 100, 800, 1});
         }},
        {"moved to the other display",
         [](FakeDesktop& d, WindowId id) {
             // x 1600 lies on the second screen, which starts at 1440.
             d.moveWindow(id, {1600, 100});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FloatingWindowController& mini = pin();
        ASSERT_TRUE(hoverUntilShown(mini));
        // A poll that finds nothing wrong keeps it.
        mini.pollSourceGeometry();
        ASSERT_TRUE(previewShows(mini));

        c.act(desktop, mini.target->id);
        // The first poll after the change hides the preview, and later polls with the pointer
        // still on the mini window neither show nor schedule it.
        pointAt(mini.panelFrame(), mini);
        EXPECT_FALSE(previewShows(mini));
        // The pointer still rests on the mini window: it stays away.
        QTest::qWait(400);
        pointAt(mini.panelFrame(), mini);
        EXPECT_FALSE(previewShows(mini));
        EXPECT_FALSE(mini.hasPendingPreviewShow());
        mini.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clock += 10;
    }
}

TEST_F(PreviewHoverTest, AScrollInThePreviewGoesToTheSameSpotOfTheSource) {
    // This mini window is built on the stack and never registered or coordinated. With a zero
    // delay its preview still shows on enter.
    const WindowId id = openWindow({100, 100, 800, 480});
    MiniWindowServices withPreview = services();
    withPreview.eventPoster = platform.eventPoster.get();
    FloatingWindowController mini(std::move(withPreview), record(id));
    mini.show();
    setDelay(0);
    enterMini(mini);
    ASSERT_TRUE(previewShows(mini));
    QWidget& view = mini.preview()->view();

    // A wheel angle of 120 is one notch: (0,-120) posts (0,-1) and (0,60) posts (0,0.5). Preview
    // points map onto the 800×480 source at (100,100). The preview's corners become (100,100) and
    // (900,580), and its middle becomes (500,340).
    const struct {
        const char* name;
        QPoint at;
        QPoint angle;
        std::string call;
    } cases[] = {
        {"the top-left corner, one notch down",
         {0, 0},
         {0, -120},
         "eventPoster.postScroll " + std::to_string(id) + " (100,100) (0,-1)"},
        {"the bottom-right corner, one notch left",
         {view.width(), view.height()},
         {120, 0},
         "eventPoster.postScroll " + std::to_string(id) + " (900,580) (1,0)"},
        {"the middle, half a notch up",
         {view.width() / 2, view.height() / 2},
         {0, 60},
         "eventPoster.postScroll " + std::to_string(id) + " (500,340) (0,0.5)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.clearCalls();
        // Only the angle delta is given; the pixel delta is empty.
        QWheelEvent wheel(QPointF(c.at), view.mapToGlobal(QPointF(c.at)), QPoint(), c.angle,
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &wheel);
        std::vector<std::string> scrolls;
        // Keeps only the fake desktop's event-poster calls; each wheel event must post exactly one
        // scroll.
        for (const std::string& call : desktop.calls())
            if (call.starts_with("eventPoster."))
                scrolls.push_back(call);
        EXPECT_EQ(scrolls, std::vector<std::string>{c.call});
    }
    // Closed here because TearDown's closeAll reaches only registered pins.
    mini.close();
}

TEST_F(PreviewHoverTest, ThePreviewIsLeftOutOfRegionCapture) {
    FloatingWindowController& mini = pin();
    ASSERT_TRUE(hoverUntilShown(mini));
    // The registry's list of the app's own windows includes both the preview and the mini window.
    const auto own = registry.panelWindows();
    EXPECT_NE(std::find(own.begin(), own.end(), mini.preview()->windowId()), own.end());
    EXPECT_NE(std::find(own.begin(), own.end(), mini.panelWindowId()), own.end());
}

} // namespace
} // namespace quillet
