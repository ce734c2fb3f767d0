// The pin button over the fake desktop, driven tick by tick with a clock of the test's own.
#include "app/hovertrigger/HoverTriggerController.h"
#include "app/catalog/SerialWorker.h"
#include "app/catalog/WindowCatalog.h"
#include "app/hovertrigger/TriggerImage.h"
#include "platform/fake/FakeDesktop.h"
#include "tests/app/catalog/MainThreadWait.h"
#include "tests/app/localization/LocalizationTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillet {
namespace {

// The process of the ordinary application whose windows the rig opens.
constexpr ProcessId editorPid = 300;
// The fake screen is 1440 x 900: P = 900.
constexpr double primaryMaxY = 900;

// A fake desktop with the pin button's controller over it. Window-server coordinates
// throughout; the clock is the test's.
class HoverRig {
public:
    // The application is launched before the catalog is built, so its windows have a known owner.
    // The controller reads the compositor flag and the uptime through lambdas on the rig's fields,
    // so tests switch them and move time without timers. Every pin request is recorded in
    // triggered.
    explicit HoverRig(bool compositorRuns = true) : compositor(compositorRuns) {
        desktop.launchApplication({editorPid, "Editor", "org.example.editor", {}});
        catalog.emplace(*platform.windowServer, *platform.capture, worker,
                        OwnApplicationIdentity{desktop.ownProcessId(), "quillet"});
        controller = std::make_unique<HoverTriggerController>(
            HoverTriggerServices{
                .screens = *platform.screens,
                .windowStack = *platform.windowStack,
                .overlayWindows = *platform.overlayWindows,
                .catalog = &*catalog,
                .permissions = platform.permissions.get(),
                .motionPreference = platform.motionPreference.get(),
                .own = {desktop.ownProcessId(), "quillet"},
                .compositorRunning = [this] { return compositor; },
                .uptime = [this] { return clock; },
            },
            [this](WindowId id) { triggered.push_back(id); });
    }

    // A decorated window: a 22-point title bar above its client area.
    WindowId open(Rect frame = {100, 100, 800, 450}, ProcessId pid = editorPid,
                  std::string title = "Notes") {
        // With the default frame (100, 100, 800, 450) the client area is (100, 122, 800, 428),
        // below the 22-point title bar.
        return desktop.openWindow(
            {.pid = pid, .frame = frame, .title = std::move(title), .titleBarHeight = 22});
    }
    void pointAt(Point p) { desktop.movePointer(Point{p.x, primaryMaxY - p.y}); }
    // Sets the clock before the poll so that the controller sees this uptime.
    void tick(double time) {
        clock = time;
        controller->pollMouse();
    }
    // Ticks every 0.2 s from `from` to `to`, both included.
    void ticks(double from, double to) {
        // Adding 0.2 again and again drifts slightly, and the small slack keeps the last step:
        // ticks(0, 0.6) polls at 0, 0.2, 0.4 and 0.6.
        for (double t = from; t <= to + 1e-9; t += 0.2)
            tick(t);
    }
    TriggerPanel& panel() { return controller->panel(); }
    // A point of the view, for mouse events, from window-server coordinates.
    QPoint inView(Point p) { return (QPointF(p.x, p.y) - QPointF(panel().view().pos())).toPoint(); }
    Point buttonCentre() {
        const QPointF c = panel().buttonGeometry().center();
        return {c.x(), c.y()};
    }

    FakeDesktop desktop;
    Platform platform = desktop.makePlatform();
    SerialWorker worker;
    std::optional<WindowCatalog> catalog;
    bool compositor;
    double clock = 0;
    std::vector<WindowId> triggered;
    std::unique_ptr<HoverTriggerController> controller;
};

// The default window's client area is (100, 122, 800, 428); its corner area spans x 820..900
// and y 122..170. The button then covers x 813..890 and y 132..183: this point is in the
// corner but not on the button (nor within 5 points of it).
const Point corner = {898, 125};
// Well inside the client area and far from its corner.
const Point body = {500, 300};

class HoverTriggerControllerTest : public ::testing::Test {
protected:
    // Gives each test its own preference store; the colour-scheme test writes to it.
    test::ScopedPreferences preferences;
};

TEST_F(HoverTriggerControllerTest, RestingInTheCornerShowsTheButtonInsideItThenItFadesAway) {
    HoverRig rig;
    const WindowId editor = rig.open();
    rig.controller->start();
    rig.pointAt(corner);
    // Polls at 0, 0.2 and 0.4 are short of the 0.6 s dwell.
    rig.ticks(0, 0.4);
    EXPECT_FALSE(rig.panel().isVisible()) << "before the dwell";
    rig.tick(0.6);
    ASSERT_TRUE(rig.panel().isVisible()) << "0.6 s after the first tick that saw the window";
    EXPECT_EQ(rig.controller->state().targetID(), editor);

    // 10 points inside the client area's top-right corner, below the title bar.
    const QRectF button = rig.panel().buttonGeometry();
    // The right edge is at 900 - 10 and the top at 122 + 10; the width is 76.8 points.
    EXPECT_NEAR(button.right(), 900 - 10, 1);
    EXPECT_NEAR(button.top(), 122 + 10, 1);
    EXPECT_NEAR(button.width(), 76.8, 0.01);
    // Clicks are taken on the button only; with a compositor the whole window shows.
    const auto input = rig.desktop.overlays().inputArea(rig.panel().windowId());
    ASSERT_TRUE(input && !input->empty());
    for (const Rect& r : *input) {
        // The input area is in the panel's coordinates, offset by the margin around the button,
        // and never reaches past the button's 77 by 52 points.
        EXPECT_GE(r.minX(), TriggerPanel::margin);
        EXPECT_GE(r.minY(), TriggerPanel::margin);
        EXPECT_LE(r.maxX(), TriggerPanel::margin + 77);
        EXPECT_LE(r.maxY(), TriggerPanel::margin + 52);
    }
    // With a compositor no shape is set, so the whole window is drawn.
    EXPECT_EQ(rig.desktop.overlays().visibleArea(rig.panel().windowId()), std::nullopt);

    rig.ticks(0.8, 2.4);
    EXPECT_TRUE(rig.panel().isVisible() && !rig.panel().isFading()) << "it stays 2 s";
    // Fading starts 2 s after the button showed at 0.6.
    rig.tick(2.6);
    EXPECT_TRUE(rig.panel().isFading());
    EXPECT_EQ(rig.desktop.overlays().inputArea(rig.panel().windowId()), std::vector<Rect>{})
        << "a fading button lets clicks through";
    ASSERT_TRUE(waitUntil([&] { return !rig.panel().isVisible(); }));

    // Once faded, the button is not offered again while the pointer stays in the corner.
    rig.ticks(2.8, 6.0);
    EXPECT_FALSE(rig.panel().isVisible()) << "not back while the pointer stays in the corner";
    rig.pointAt(body);
    rig.tick(6.25);
    // Times exact in binary, so the dwell's end is not lost to rounding.
    rig.pointAt(corner);
    rig.tick(6.5);
    // 6.875 is 0.375 s after the pointer came back, which is too soon; 7.125 is 0.625 s after,
    // past the dwell.
    rig.tick(6.875);
    EXPECT_FALSE(rig.panel().isVisible()) << "back in the corner: a fresh dwell";
    rig.tick(7.125);
    EXPECT_TRUE(rig.panel().isVisible());
    // Showing and fading never pin anything.
    EXPECT_TRUE(rig.triggered.empty());
}

TEST_F(HoverTriggerControllerTest, TheThirdPollAfterThePointerCameToRestShowsTheButton) {
    // Timers fire a little early or late: the third poll shows it even a hair short of 0.6 s
    // after the first one that saw the corner, and the second never does.
    for (const double third : {0.59, 0.61}) {
        SCOPED_TRACE(third);
        HoverRig rig;
        rig.open();
        rig.pointAt(corner);
        rig.tick(0);
        // The second poll, at 0.41 s, is short of the dwell by any reading.
        rig.tick(0.41);
        EXPECT_FALSE(rig.panel().isVisible());
        rig.tick(third);
        EXPECT_TRUE(rig.panel().isVisible());
    }
}

TEST_F(HoverTriggerControllerTest, ThePointerOnTheButtonOrAPressOnItKeepsItUp) {
    HoverRig rig;
    rig.open();
    rig.pointAt(corner);
    rig.ticks(0, 0.6);
    ASSERT_TRUE(rig.panel().isVisible());
    rig.pointAt(rig.buttonCentre());
    // Held on the button for more than 9 s, it stays shown and does not fade.
    rig.ticks(0.8, 10);
    EXPECT_TRUE(rig.panel().isVisible() && !rig.panel().isFading()) << "the pointer is on it";

    // Held down, then moved off the button (still in the corner), then let go off it.
    QTest::mousePress(&rig.panel().view(), Qt::LeftButton, {}, rig.inView(rig.buttonCentre()));
    ASSERT_TRUE(rig.panel().view().isPressing());
    rig.pointAt(corner);
    rig.ticks(10.2, 14);
    EXPECT_TRUE(rig.panel().isVisible() && !rig.panel().isFading()) << "the press holds it";
    // The release lands at the view's (1, 1), off the button, so it does not count as a click.
    QTest::mouseRelease(&rig.panel().view(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_TRUE(rig.triggered.empty()) << "released off the button";
    rig.tick(14.2);
    // With the press gone and the pointer off the button, the next poll starts the fade.
    EXPECT_TRUE(rig.panel().isFading()) << "let go and not on it any more";
}

TEST_F(HoverTriggerControllerTest,
       AClickPinsItsWindowOnceAndItIsNotOfferedAgainUntilThePointerLeaves) {
    HoverRig rig;
    const WindowId editor = rig.open();
    rig.pointAt(corner);
    rig.ticks(0, 0.6);
    rig.pointAt(rig.buttonCentre());
    rig.tick(0.8);
    // The click pins the target once and hides the button at once.
    QTest::mouseClick(&rig.panel().view(), Qt::LeftButton, {}, rig.inView(rig.buttonCentre()));
    EXPECT_EQ(rig.triggered, std::vector<WindowId>{editor});
    EXPECT_FALSE(rig.panel().isVisible());
    // While the pointer stays there, the same window is not offered again. Leaving for the body
    // and coming back starts a fresh dwell, over the four polls from 5.4 to 6.0.
    rig.ticks(1.0, 5);
    EXPECT_FALSE(rig.panel().isVisible());
    rig.pointAt(body);
    rig.tick(5.2);
    rig.pointAt(corner);
    rig.ticks(5.4, 6.0);
    EXPECT_TRUE(rig.panel().isVisible());
    EXPECT_EQ(rig.triggered.size(), 1u);
}

TEST_F(HoverTriggerControllerTest, AClickOrAPressAfterTheWindowUnderThePointerChangedPinsNothing) {
    struct Case {
        const char* name;
        // Changes the desktop between the button showing and the press.
        std::function<void(HoverRig&, WindowId)> change;
        // The change is seen by the re-check at the press (else only at the release).
        bool beforePress;
    };
    // Each change makes the window under the pointer differ from the one the button was shown for.
    // A change made before the press already hides the button at the press; the others are caught
    // when the release is checked.
    const Case cases[] = {
        {"another window came forward over the corner",
         [](HoverRig& rig, WindowId) {
             // This window covers x 600..1000 and y 50..350, so it lies over the corner point
             // (898, 125).
             rig.open({600, 50, 400, 300}, editorPid, "Other");
         },
         true},
        {"the window closed", [](HoverRig& rig, WindowId w) { rig.desktop.destroyWindow(w); },
         true},
        {"the window closed while the press was held",
         [](HoverRig& rig, WindowId w) { rig.desktop.destroyWindow(w); }, false},
        {"the window moved away",
         [](HoverRig& rig, WindowId w) {
             // Moved to (100, 400), the window no longer lies under the pointer.
             rig.desktop.moveWindow(w, {100, 400});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HoverRig rig;
        const WindowId editor = rig.open();
        rig.pointAt(corner);
        rig.ticks(0, 0.6);
        ASSERT_TRUE(rig.panel().isVisible());
        const QPoint on = rig.inView(rig.buttonCentre());
        if (c.beforePress) {
            c.change(rig, editor);
            QTest::mousePress(&rig.panel().view(), Qt::LeftButton, {}, on);
            EXPECT_FALSE(rig.panel().isVisible()) << "the press finds another window";
        } else {
            QTest::mousePress(&rig.panel().view(), Qt::LeftButton, {}, on);
            c.change(rig, editor);
        }
        QTest::mouseRelease(&rig.panel().view(), Qt::LeftButton, {}, on);
        EXPECT_TRUE(rig.triggered.empty());
        EXPECT_FALSE(rig.panel().isVisible());
        EXPECT_EQ(rig.controller->state().targetID(), std::nullopt) << "the state starts over";
    }
}

TEST_F(HoverTriggerControllerTest, TheButtonFollowsAWindowThatMoves) {
    HoverRig rig;
    const WindowId editor = rig.open();
    rig.pointAt(corner);
    rig.ticks(0, 0.6);
    const QRectF before = rig.panel().buttonGeometry();
    // The window moves by (50, 30) and the pointer moves with it, so the pointer stays in the
    // corner. The button shifts by the same amount at the next poll.
    rig.desktop.moveWindow(editor, {150, 130});
    rig.pointAt({corner.x + 50, corner.y + 30});
    rig.tick(0.8);
    ASSERT_TRUE(rig.panel().isVisible());
    EXPECT_NEAR(rig.panel().buttonGeometry().left(), before.left() + 50, 1);
    EXPECT_NEAR(rig.panel().buttonGeometry().top(), before.top() + 30, 1);
}

TEST_F(HoverTriggerControllerTest, WindowsAndPlacesThatGetTheButtonAndThoseThatDoNot) {
    struct Case {
        const char* name;
        // Opens what the case needs; the pointer then rests at `at`.
        std::function<void(HoverRig&)> setUp;
        Point at;
        bool shown;
    };
    const Case cases[] = {
        {"the client area's corner", [](HoverRig& rig) { rig.open(); }, corner, true},
        {"the title bar above it, where the window manager's buttons are",
         [](HoverRig& rig) { rig.open(); },
         {890, 110},
         false},
        {"the window's body", [](HoverRig& rig) { rig.open(); }, body, false},
        {"a window 119 points wide",
         [](HoverRig& rig) {
             // Its right edge is at 900, like the default window's, so the corner point is the
             // same and only the narrow width keeps the button away.
             rig.open({781, 100, 119, 450});
         },
         corner, false},
        {"a window of this program",
         [](HoverRig& rig) {
             // Opened by this program's own process.
             rig.open({100, 100, 800, 450}, rig.desktop.ownProcessId());
         },
         corner, false},
        {"a window the pinning policy refuses",
         [](HoverRig& rig) {
             // Same frame and process as the default window; only the title differs.
             rig.open({100, 100, 800, 450}, editorPid, "ChatGPT Computer Use");
         },
         corner, false},
        {"a window that names no application",
         [](HoverRig& rig) {
             // Process 999 was never launched, so no application owns the window.
             rig.open({100, 100, 800, 450}, 999);
         },
         corner, false},
        {"a tooltip over the corner",
         [](HoverRig& rig) {
             rig.open();
             // An override-redirect tooltip covering x 850..1050 and y 120..160, over the corner
             // point.
             rig.desktop.openWindow({.pid = editorPid,
                                     .frame = {850, 120, 200, 40},
                                     .type = HoverTriggerWindowType::tooltip,
                                     .isOverrideRedirect = true});
         },
         corner, false},
        {"a panel over the corner",
         [](HoverRig& rig) {
             rig.open();
             // A dock-type desktop element across the whole width at y 120..150, a band that holds
             // the corner point.
             rig.desktop.openWindow({.pid = 50,
                                     .frame = {0, 120, 1440, 30},
                                     .isDesktopElement = true,
                                     .type = HoverTriggerWindowType::dock});
         },
         corner, false},
        {"a screen-wide notification layer is looked through",
         [](HoverRig& rig) {
             rig.open();
             // A full-screen override-redirect notification window; unlike the tooltip and the
             // dock, it does not hide the window below.
             rig.desktop.openWindow({.pid = 50,
                                     .frame = {0, 0, 1440, 900},
                                     .type = HoverTriggerWindowType::notification,
                                     .isOverrideRedirect = true});
         },
         corner, true},
        {"a window of this program over the corner",
         [](HoverRig& rig) {
             rig.open();
             // This program's own window over the corner also keeps the button away.
             rig.desktop.openWindow(
                 {.pid = rig.desktop.ownProcessId(), .frame = {850, 120, 200, 100}});
         },
         corner, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HoverRig rig;
        c.setUp(rig);
        rig.pointAt(c.at);
        // Six polls through 1.0 s, well past the dwell.
        rig.ticks(0, 1.0);
        EXPECT_EQ(rig.panel().isVisible(), c.shown);
    }
}

TEST_F(HoverTriggerControllerTest, WithoutACompositorOrWithReducedMotionNothingFades) {
    struct Case {
        bool compositor;
        bool reduceMotion;
    };
    // Every case without a compositor or with reduced motion; the default, with both a compositor
    // and motion, is covered above.
    for (const Case c : {Case{false, false}, Case{true, true}, Case{false, true}}) {
        SCOPED_TRACE(::testing::Message()
                     << "compositor " << c.compositor << ", reduce motion " << c.reduceMotion);
        HoverRig rig(c.compositor);
        rig.desktop.setReduceMotion(c.reduceMotion);
        rig.open();
        rig.pointAt(corner);
        rig.ticks(0, 0.6);
        ASSERT_TRUE(rig.panel().isVisible());
        EXPECT_EQ(rig.panel().view().windowOpacity(), 1.0) << "shown at once";
        EXPECT_EQ(rig.panel().view().currentScale(), 1.0) << "no pulse";
        const auto outline = rig.desktop.overlays().visibleArea(rig.panel().windowId());
        // Without a compositor only the button itself shows: its surroundings would be black.
        EXPECT_EQ(outline.has_value(), !c.compositor);
        if (outline) {
            // Without a compositor the drawn shape is exactly the clickable button area.
            EXPECT_EQ(*outline, rig.desktop.overlays().inputArea(rig.panel().windowId()));
        }
        rig.ticks(0.8, 2.6);
        // At 2.6 the button is hidden at once rather than starting a fade.
        EXPECT_FALSE(rig.panel().isVisible()) << "gone at once instead of fading";
        EXPECT_FALSE(rig.panel().isFading());
    }
}

TEST_F(HoverTriggerControllerTest, AShowOrHideDuringAFadeWinsOverTheFadesEnd) {
    HoverRig rig;
    TriggerPanel& panel = rig.panel();
    // Works on the panel directly, with no polling by the controller.
    panel.show();
    panel.fadeOut();
    ASSERT_TRUE(panel.isFading());
    // Showing again cancels the fade; waiting past the fade's length shows that its end did not
    // hide the panel.
    panel.show();
    EXPECT_FALSE(panel.isFading());
    QTest::qWait(TriggerPanel::fadeMilliseconds + 200);
    EXPECT_TRUE(panel.isVisible()) << "the fade's end did not hide the button shown again";

    panel.fadeOut();
    // A hide between the fade and the show leaves nothing of the fade behind either: the panel
    // stays shown and takes clicks again.
    panel.hide();
    panel.show();
    QTest::qWait(TriggerPanel::fadeMilliseconds + 200);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(rig.desktop.overlays().inputArea(panel.windowId())->empty(), false)
        << "clicks are taken again";
}

TEST_F(HoverTriggerControllerTest, ADisabledControllerNeitherPollsNorPins) {
    HoverRig rig;
    rig.open();
    // Disabled before start, so start does nothing and the polls below make no window-stack query.
    rig.controller->setEnabled(false);
    rig.controller->start();
    EXPECT_FALSE(rig.controller->isRunning());
    rig.pointAt(corner);
    rig.desktop.clearCalls();
    rig.ticks(0, 1);
    EXPECT_EQ(rig.desktop.callCount("windowStack.frontToBack"), 0u);
    EXPECT_FALSE(rig.panel().isVisible());

    rig.controller->setEnabled(true);
    rig.controller->start();
    EXPECT_TRUE(rig.controller->isRunning());
    // Polls from 2 to 3 cover the dwell, so the button shows once the controller is enabled and
    // started.
    rig.ticks(2, 3);
    ASSERT_TRUE(rig.panel().isVisible());
    // Switching off while the button is shown is enough to make the next click pin nothing, even
    // before stop hides it.
    rig.controller->setEnabled(false);
    rig.pointAt(rig.buttonCentre());
    QTest::mouseClick(&rig.panel().view(), Qt::LeftButton, {}, rig.inView(rig.buttonCentre()));
    EXPECT_TRUE(rig.triggered.empty()) << "switched off before stop() ran";
    rig.controller->stop();
    EXPECT_FALSE(rig.panel().isVisible());
    EXPECT_FALSE(rig.controller->isRunning());
}

TEST_F(HoverTriggerControllerTest, TheCatalogIsAskedAtMostOnceASecondAndALateAnswerIsDropped) {
    HoverRig rig;
    const WindowId editor = rig.open();
    // The catalog asks the window server on its worker: count once that has run.
    const auto queries = [&] {
        // drain runs the worker's queued work, so the call count includes the query it made.
        EXPECT_TRUE(drain(rig.worker));
        return rig.desktop.callCount("windowServer.shareableWindows");
    };
    rig.controller->start();
    EXPECT_EQ(queries(), 1u) << "start asks at once";
    EXPECT_EQ(rig.controller->catalogWindowOwners(),
              (std::map<WindowId, ProcessId>{{editor, editorPid}}));
    rig.pointAt(body);
    // Polls through 0.8 s ask nothing more, since less than a second has passed since the first
    // query.
    rig.ticks(0.2, 0.8);
    EXPECT_EQ(queries(), 1u);

    // Stopped while the next answer is on its way: it is dropped, though it names the editor.
    rig.tick(1.0);
    // At 1.0 s a new query is under way, answered on the worker.
    EXPECT_TRUE(rig.controller->isRefreshingCatalog());
    rig.controller->stop();
    EXPECT_EQ(queries(), 2u);
    // The late answer arrives after stop and is dropped, so no owners are kept.
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig.controller->catalogWindowOwners().empty());
    EXPECT_FALSE(rig.controller->isRefreshingCatalog());

    // Without the screen-capture permission the catalog is not asked.
    rig.desktop.refuseScreenCapture();
    rig.controller->start();
    // Started again without the screen-capture permission, three seconds of polls make no query.
    rig.ticks(3, 6);
    EXPECT_EQ(queries(), 2u);
}

TEST_F(HoverTriggerControllerTest, TheButtonIsDrawnInTheStoredColourScheme) {
    struct Case {
        const char* stored;
        TriggerStyle drawn;
    };
    // Stored names map to the styles shown; an unrecognised name such as "purple" is drawn as
    // sage.
    const Case cases[] = {
        {"鼠尾草绿", TriggerStyle::sage},
        {"琥珀橙", TriggerStyle::amber},
        {"玫瑰粉", TriggerStyle::rose},
        {"purple", TriggerStyle::sage},
    };
    HoverRig rig;
    rig.open();
    rig.pointAt(corner);
    double t = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Each case moves the pointer away and back, so the button is shown afresh under the new
        // setting.
        ASSERT_TRUE(preferences.store->set("triggerStyle", std::string(c.stored)));
        // Shown afresh: the picture follows the setting.
        rig.pointAt(body);
        rig.tick(t += 0.2);
        rig.pointAt(corner);
        rig.tick(t += 0.2);
        // 0.6 s after the first poll in the corner, enough for the dwell.
        rig.tick(t += 0.6);
        ASSERT_TRUE(rig.panel().isVisible());
        const QImage& shown = rig.panel().view().image();
        // The image matches one drawn for the expected style at the shown image's own device pixel
        // ratio.
        EXPECT_EQ(shown, VindleGlyph::triggerImage(TriggerPanel::buttonSize, c.drawn,
                                                   shown.devicePixelRatio()));
        // The mark is solid ink; outside the rounded tile nothing is drawn.
        const QColor ink = triggerStyleColours(c.drawn).ink;
        // Pixel (20, 35) lies on the mark, and (0, 0) lies in the transparent corner outside the
        // tile.
        const QColor mark = shown.pixelColor(20, 35);
        EXPECT_NEAR(mark.redF(), ink.redF(), 0.01);
        EXPECT_NEAR(mark.greenF(), ink.greenF(), 0.01);
        EXPECT_NEAR(mark.blueF(), ink.blueF(), 0.01);
        EXPECT_EQ(shown.pixelColor(0, 0).alpha(), 0);
    }
    const QSizeF size = TriggerPanel::buttonSize;
    // Neighbouring styles produce different images, so the comparisons above can tell the styles
    // apart.
    EXPECT_NE(VindleGlyph::triggerImage(size, TriggerStyle::sage),
              VindleGlyph::triggerImage(size, TriggerStyle::amber));
    EXPECT_NE(VindleGlyph::triggerImage(size, TriggerStyle::amber),
              VindleGlyph::triggerImage(size, TriggerStyle::rose));
}

} // namespace
} // namespace quillet
