// Region selection over the fake desktop: the overlay is driven with mouse and key events as
// the X server would deliver them once it holds the pointer and keyboard.
#include "app/regionselection/RegionSelectionController.h"
#include "app/catalog/SerialWorker.h"
#include "app/catalog/WindowCatalog.h"
#include "app/localization/L10n.h"
#include "platform/fake/FakeDesktop.h"
#include "tests/app/catalog/MainThreadWait.h"
#include "tests/app/localization/LocalizationTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillet {
namespace {

using Ending = RegionSelectionOutcome::Ending;

// Process id that owns every window opened in these tests and the application the fake desktop
// launches in SetUp.
constexpr ProcessId editorPid = 300;

// Holds the fake desktop, the platform made from it, a controller built on first use, and every
// outcome the controller's completions hand back, so a test can check that a selection ended
// exactly once and how.
class RegionSelectionTest : public ::testing::Test {
public:
    // English is set first so the hint and message texts below compare against English strings.
    void SetUp() override {
        preferences.setLanguage("en");
        desktop.launchApplication({editorPid, "Editor", "org.example.editor", {}});
        // Back is a wide window; Front overlaps its lower right part.
        back = desktop.openWindow({.pid = editorPid,
                                   .frame = {100, 100, 800, 450},
                                   .title = "Back",
                                   .colour = 0xffff0000});
        // Front is opened after Back, and the tests expect it to be the upper one: where the two
        // overlap (x 600 to 900, y 300 to 550) Front is the window found under the pointer.
        front = desktop.openWindow({.pid = editorPid,
                                    .frame = {600, 300, 500, 400},
                                    .title = "Front",
                                    .colour = 0xff00ff00});
    }
    // Runs objects queued with deleteLater, such as overlays from finished selections, while the
    // fake desktop and platform still exist; the fixture's members are destroyed only after
    // TearDown returns.
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Built on first use, not in SetUp, so a test can change screens or failures before the
    // controller exists. The compositor lambda reads the field each time it is called, so setting
    // `compositor` later still affects a later begin, as the no-compositor test relies on.
    RegionSelectionController& controller() {
        if (!selection)
            selection.emplace(RegionSelectionServices{*platform.screens, *platform.windowServer,
                                                      *platform.overlayWindows,
                                                      [this] { return compositor; }});
        return *selection;
    }
    // Reads the window's current record from the window server; `value()` requires the window to
    // still exist.
    WindowRecord record(WindowId id) { return *platform.windowServer->shareableWindow(id).value(); }
    // Each completion appends its outcome, so the size of `outcomes` counts how many selections
    // have ended.
    RegionSelectionController::Completion collect() {
        return [this](RegionSelectionOutcome outcome) { outcomes.push_back(std::move(outcome)); };
    }
    // Back is passed before Front, so a hovered Front shows that stacking order, not list order,
    // decides which window is on top.
    void beginOverBoth() { controller().begin({record(back), record(front)}, collect()); }

    // Mouse events at window-server positions, as the grab delivers them to the overlay.
    void send(QEvent::Type type, Point at, Qt::MouseButton button, Qt::MouseButtons held) {
        // ASSERT in a void helper only returns from the helper, so a test that calls it should not
        // continue as if the event had been sent.
        SelectionOverlay* overlay = controller().overlay();
        ASSERT_NE(overlay, nullptr);
        // The local position is the window-server point minus the overlay's origin; with bounds at
        // (0, 0), as in every test here, local and global positions are the same.
        const QPointF local(at.x - overlay->bounds().x, at.y - overlay->bounds().y);
        QMouseEvent event(type, local, QPointF(at.x, at.y), button, held, Qt::NoModifier);
        QApplication::sendEvent(overlay, &event);
    }
    // A press reports the left button both as the cause and as held.
    void press(Point at) { send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    // A drag move holds the left button with no button causing the event; a hover holds none.
    void dragTo(Point at) { send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void hoverAt(Point at) { send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    // A release reports the left button as the cause and no button still held, as after a real
    // release.
    void release(Point at) { send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    // Passes through the midpoint, so the overlay sees a move while the button is held before it
    // sees the release.
    void drag(Point from, Point to) {
        press(from);
        dragTo({(from.x + to.x) / 2, (from.y + to.y) / 2});
        dragTo(to);
        release(to);
    }
    // Null when no window is selected; the overlay must exist, since this does not check it.
    std::optional<WindowId> selectedId() {
        const auto* selected = controller().overlay()->selectedWindow();
        return selected ? std::optional(selected->window.id) : std::nullopt;
    }
    std::optional<WindowId> hoveredId() {
        const auto* hovered = controller().overlay()->hoveredWindow();
        return hovered ? std::optional(hovered->window.id) : std::nullopt;
    }
    // Screen-space pointer from a window-server position (P = 900).
    void pointAt(Point p) { desktop.movePointer(Point{p.x, 900 - p.y}); }

    // Declared before the desktop so the language setting it holds outlives everything built after
    // it.
    test::ScopedPreferences preferences;
    FakeDesktop desktop;
    // The controller holds references to these services, so `selection` is declared last and
    // destroyed first.
    Platform platform = desktop.makePlatform();
    bool compositor = true;
    WindowId back = 0;
    WindowId front = 0;
    std::vector<RegionSelectionOutcome> outcomes;
    // Empty until controller() first builds it; tests reuse it for several selections in a row.
    std::optional<RegionSelectionController> selection;
};

// (700, 350) lies inside both Back (x 100 to 900, y 100 to 550) and Front (x 600 to 1100, y 300 to
// 700). Front is hovered before any mouse event, so begin reads the pointer position itself.
TEST_F(RegionSelectionTest, CoversTheScreenTakesTheInputAndOutlinesTheFrontWindowUnderThePointer) {
    pointAt({700, 350});
    beginOverBoth();
    SelectionOverlay* overlay = controller().overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    // Covers the single 1440 by 900 screen.
    EXPECT_EQ(overlay->bounds(), (Rect{0, 0, 1440, 900}));
    EXPECT_EQ(desktop.overlays().inputGrab(), WindowId(overlay->winId()));
    EXPECT_EQ(hoveredId(), front) << "the window nearer the front, though given second";
    EXPECT_EQ(overlay->hintText(),
              "Click a window to select it \u00b7 Or just drag to select \u00b7 Esc to cancel");
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TranslucentBackground));
    // With a compositor the overlay is see-through, so the screen is never copied.
    EXPECT_EQ(desktop.callCount("overlayWindows.screenSnapshot"), 0u);

    hoverAt({200, 150});
    EXPECT_EQ(hoveredId(), back);
    // (1300, 800) is right of Back and below Front's bottom edge at 700, so no window is under it.
    hoverAt({1300, 800});
    EXPECT_EQ(hoveredId(), std::nullopt);
    EXPECT_TRUE(outcomes.empty());
}

// The press at (200, 200) is inside Back only. The drag to (2000, 2000) stops at Back's right and
// bottom edges, 100 + 800 = 900 and 100 + 450 = 550, giving 700 by 350. The fractions are (200 −
// 100) / 800 = 0.125 across, 100 / 450 down, and 700 / 800 = 0.875 wide.
TEST_F(RegionSelectionTest, ADragFramesARegionClampedToThePressedWindow) {
    beginOverBoth();
    press({200, 200});
    dragTo({2000, 2000});
    EXPECT_EQ(controller().overlay()->selection(), (Rect{200, 200, 700, 350}))
        << "kept inside Back, though Front lies over that corner";
    release({2000, 2000});

    ASSERT_EQ(outcomes.size(), 1u);
    const RegionSelectionOutcome& outcome = outcomes.front();
    EXPECT_EQ(outcome.ending, Ending::selected);
    ASSERT_TRUE(outcome.region);
    EXPECT_EQ(outcome.region->displayID, 1u);
    EXPECT_EQ(outcome.region->rect, (Rect{200, 200, 700, 350}));
    EXPECT_EQ(outcome.region->sourceWindow, record(back));
    EXPECT_EQ(outcome.region->relativeRect, (Rect{0.125, 100.0 / 450, 0.875, 350.0 / 450}));
    EXPECT_FALSE(controller().isRunning());
    EXPECT_EQ(desktop.overlays().inputGrab(), std::nullopt) << "pointer and keyboard given back";

    // A region covering the whole window is all of it.
    outcomes.clear();
    // The same controller can begin again once a selection has finished.
    beginOverBoth();
    // The press lands on Back's top-left corner and the drag runs past its far corner, so the
    // clamp yields the whole frame.
    drag({100, 100}, {1000, 1000});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes.front().region->rect, (Rect{100, 100, 800, 450}));
    EXPECT_EQ(outcomes.front().region->relativeRect, (Rect{0, 0, 1, 1}));
}

// A 79 by 200 drag makes no region, while the 80 by 60 drag below does. A drag below the threshold
// still selects the pressed window.
TEST_F(RegionSelectionTest, TooSmallADragLeavesTheWindowSelectedForAnother) {
    beginOverBoth();
    drag({200, 150}, {279, 350});
    EXPECT_TRUE(outcomes.empty()) << "79 x 200";
    EXPECT_EQ(selectedId(), back);
    EXPECT_TRUE(controller().overlay()->selection().isEmpty());
    EXPECT_EQ(controller().overlay()->hintText(),
              "Window selected. Drag to select a region \u00b7 Esc to cancel");

    // Inside the selected window a press keeps it, even where Front lies above it.
    drag({650, 350}, {730, 410});
    ASSERT_EQ(outcomes.size(), 1u) << "80 x 60";
    EXPECT_EQ(outcomes.front().region->sourceWindow->id, back);
    EXPECT_EQ(outcomes.front().region->rect, (Rect{650, 350, 80, 60}));
}

TEST_F(RegionSelectionTest, APressOnNoWindowClearsTheSelection) {
    beginOverBoth();
    // A 10 by 10 drag is too small to make a region, so it only selects Back.
    drag({200, 150}, {210, 160});
    ASSERT_EQ(selectedId(), back);
    // A press on empty desktop clears the selection, and the drag that follows it frames nothing.
    press({1300, 800});
    EXPECT_EQ(selectedId(), std::nullopt);
    dragTo({1350, 850});
    release({1350, 850});
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(controller().overlay()->hintText(),
              "Click a window to select it \u00b7 Or just drag to select \u00b7 Esc to cancel");
    hoverAt({200, 150});
    EXPECT_EQ(hoveredId(), back) << "browsing again";
}

// Each case interrupts a drag in progress. Only "a second selection" leaves a controller running,
// and the completion seen is the first selection's cancellation, not the new one's end.
TEST_F(RegionSelectionTest, EscapeANewSelectionEndAndAChangeOfScreensEachCancelIt) {
    struct Case {
        const char* name;
        std::function<void(RegionSelectionTest&)> interrupt;
        // Outcomes after the interruption (a new selection is still running).
        std::size_t running;
    };
    const Case cases[] = {
        {"Escape",
         [](RegionSelectionTest& t) { QTest::keyClick(t.controller().overlay(), Qt::Key_Escape); },
         0},
        {"a second selection", [](RegionSelectionTest& t) { t.beginOverBoth(); }, 1},
        {"end at termination", [](RegionSelectionTest& t) { t.controller().end(); }, 0},
        {"a screen added",
         [](RegionSelectionTest& t) {
             auto screens = t.desktop.screens();
             // The added screen lies right of the first one, starting at x 1440.
             screens.push_back(Screen{2, {1440, 0, 1280, 900}, {1440, 0, 1280, 900}, 1, "B"});
             t.desktop.setScreens(screens);
         },
         0},
    };
    // Each pass restores the single 1440 by 900 screen (work area 1440 by 875), because one case
    // adds a second screen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        beginOverBoth();
        press({200, 200});
        dragTo({400, 400});
        c.interrupt(*this);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes.front().ending, Ending::cancelled);
        EXPECT_EQ(outcomes.front().region, std::nullopt);
        // `running` is 1 only for the case that begins a new selection.
        EXPECT_EQ(controller().isRunning(), c.running == 1);
        if (controller().isRunning()) {
            EXPECT_EQ(desktop.overlays().inputGrab(), WindowId(controller().overlay()->winId()));
            controller().end();
        }
        EXPECT_EQ(desktop.overlays().inputGrab(), std::nullopt);
        desktop.setScreens({Screen{1, {0, 0, 1440, 900}, {0, 0, 1440, 875}, 1, "Fake-1"}});
    }
}

// Four ways to have nothing to select. Each ends with `nothingToSelect` and no attempt to grab the
// pointer or keyboard, so no overlay appears.
TEST_F(RegionSelectionTest, WithNothingToSelectNothingShows) {
    struct Case {
        const char* name;
        std::function<void(RegionSelectionTest&, SerialWorker&, WindowCatalog&)> begin;
    };
    const Case cases[] = {
        {"no windows given",
         [](RegionSelectionTest& t, SerialWorker&, WindowCatalog&) {
             t.controller().begin(std::vector<WindowRecord>{}, t.collect());
         }},
        {"no screen",
         [](RegionSelectionTest& t, SerialWorker&, WindowCatalog&) {
             t.desktop.setScreens({});
             t.beginOverBoth();
         }},
        {"the window query fails",
         [](RegionSelectionTest& t, SerialWorker& worker, WindowCatalog& catalog) {
             t.desktop.failCalls(FakeCall::windowServerShareableWindows,
                                 Error{ErrorCode::unavailable, "no window manager"});
             t.controller().begin(catalog, t.collect());
             // The catalog query runs on the worker; draining it delivers the answer and with it
             // the completion.
             drain(worker);
         }},
        {"the window query finds none",
         [](RegionSelectionTest& t, SerialWorker& worker, WindowCatalog& catalog) {
             t.desktop.destroyWindow(t.back);
             t.desktop.destroyWindow(t.front);
             t.controller().begin(catalog, t.collect());
             drain(worker);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh worker and catalog, and the call log is cleared so the grab count
        // covers this case alone.
        SerialWorker worker;
        WindowCatalog catalog(*platform.windowServer, *platform.capture, worker,
                              {desktop.ownProcessId(), "quillet"});
        outcomes.clear();
        desktop.clearCalls();
        c.begin(*this, worker, catalog);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes.front().ending, Ending::nothingToSelect);
        EXPECT_FALSE(controller().isRunning());
        EXPECT_EQ(desktop.callCount("overlayWindows.grabInput"), 0u);
        // The injected failure and the screens are reset for the next case.
        desktop.failCalls(FakeCall::windowServerShareableWindows, std::nullopt);
        desktop.setScreens({Screen{1, {0, 0, 1440, 900}, {0, 0, 1440, 875}, 1, "Fake-1"}});
    }
}

// Beginning from the catalog shows nothing until the worker has answered. The press at (650, 350)
// lies in both windows, and Front, the upper one, is chosen.
TEST_F(RegionSelectionTest, TheWindowsFromTheCatalogAreSelectable) {
    SerialWorker worker;
    WindowCatalog catalog(*platform.windowServer, *platform.capture, worker,
                          {desktop.ownProcessId(), "quillet"});
    controller().begin(catalog, collect());
    ASSERT_TRUE(drain(worker));
    ASSERT_TRUE(controller().isRunning());
    drag({650, 350}, {800, 500});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes.front().region->sourceWindow->id, front);

    // A selection that began while the query was on its way wins; the late answer is dropped.
    outcomes.clear();
    controller().begin(catalog, collect());
    beginOverBoth();
    // The single outcome is the catalog selection's cancellation. The direct selection keeps
    // running after the late answer arrives.
    ASSERT_TRUE(drain(worker));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes.front().ending, Ending::cancelled);
    EXPECT_TRUE(controller().isRunning());
    controller().end();
}

// A refused grab reports `inputUnavailable` with a message that carries the refusal's own reason
// after a fixed prefix.
TEST_F(RegionSelectionTest, ARefusedGrabEndsTheSelectionAtOnceWithItsReason) {
    desktop.failCalls(FakeCall::overlayWindowsGrabInput,
                      Error{ErrorCode::unavailable, "another program holds the keyboard"});
    beginOverBoth();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes.front().ending, Ending::inputUnavailable);
    ASSERT_TRUE(outcomes.front().message);
    EXPECT_EQ(L10n::text(*outcomes.front().message),
              "Couldn\u2019t start selecting a region: another program holds the keyboard");
    EXPECT_FALSE(controller().isRunning()) << "no overlay stays on screen";
    EXPECT_EQ(desktop.overlays().inputGrab(), std::nullopt);
}

// Screen rects here count y upward, as pointAt's flip shows. Converted as 900 − (y + height), both
// displays start at y 0, with A 900 high and B 1024 high, so the overlay spans 0 to 2720 across
// and 0 to 1024 down.
TEST_F(RegionSelectionTest, OnASecondDisplayTheRegionNamesItInGlobalCoordinates) {
    // The second display sits right of the first, their tops level, and is taller.
    desktop.setScreens({Screen{1, {0, 0, 1440, 900}, {0, 0, 1440, 875}, 1, "A"},
                        Screen{2, {1440, -124, 1280, 1024}, {1440, -124, 1280, 1024}, 1, "B"}});
    const WindowId right =
        desktop.openWindow({.pid = editorPid, .frame = {1600, 200, 600, 700}, .title = "Right"});
    controller().begin({record(back), record(right)}, collect());
    ASSERT_TRUE(controller().isRunning());
    EXPECT_EQ(controller().overlay()->bounds(), (Rect{0, 0, 2720, 1024}));
    EXPECT_EQ(controller().overlay()->screenAreas().size(), 2u) << "a hint on each";
    // The drag inside Right (x 1600, y 200, 600 by 700) gives 200 by 150, with fractions (1700 −
    // 1600) / 600, (300 − 200) / 700, 200 / 600 and 150 / 700.
    drag({1700, 300}, {1900, 450});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes.front().region->displayID, 2u);
    EXPECT_EQ(outcomes.front().region->rect, (Rect{1700, 300, 200, 150}));
    EXPECT_EQ(outcomes.front().region->relativeRect,
              (Rect{100.0 / 600, 100.0 / 700, 200.0 / 600, 150.0 / 700}));
}

// `stale` still says x 100, but begin reads Back's frame at 150. The clamp then ends at 150 + 800
// = 950 and 100 + 450 = 550, so the drag from (200, 150) gives 750 by 400, with fractions from
// (200 − 150) / 800 and (150 − 100) / 450. The move to 400 during the selection is not seen.
TEST_F(RegionSelectionTest, TheClampAndTheFractionsUseTheFrameReadOnceAtTheStart) {
    // The record handed in is older than the window's place now: the live frame counts.
    const WindowRecord stale = record(back);
    desktop.moveWindow(back, {150, 100});
    desktop.clearCalls();
    controller().begin({stale, record(front)}, collect());
    // The window moves on during the selection: the overlay keeps the frame it measured.
    desktop.moveWindow(back, {400, 100});
    drag({200, 150}, {2000, 2000});
    ASSERT_EQ(outcomes.size(), 1u);
    const ScreenRegion& region = *outcomes.front().region;
    EXPECT_EQ(region.rect, (Rect{200, 150, 750, 400}));
    EXPECT_EQ(region.relativeRect, (Rect{50.0 / 800, 50.0 / 450, 750.0 / 800, 400.0 / 450}));
    // One window-list call and no per-window queries show every frame comes from a single list
    // read at begin.
    EXPECT_EQ(desktop.callCount("windowServer.windowList"), 1u);
    EXPECT_EQ(desktop.callCount("windowServer.windowInfo"), 0u);
}

TEST_F(RegionSelectionTest, WithoutACompositorTheScreenAsItWasIsPaintedBehind) {
    // Renders the overlay to an image. Its bounds start at (0, 0), so window-server points index
    // pixels directly.
    const auto colourAt = [&](Point p) {
        const QImage picture = controller().overlay()->grab().toImage();
        return picture.pixelColor(int(p.x), int(p.y));
    };
    // With a compositor the overlay is see-through.
    beginOverBoth();
    // (200, 400) is inside Back but left of Front.
    EXPECT_EQ(colourAt({200, 400}).alpha(), 0);
    controller().end();

    // Read through the lambda given in controller(), so the next begin sees no compositor.
    compositor = false;
    desktop.clearCalls();
    beginOverBoth();
    const auto calls = desktop.calls();
    // The iterators' order in the call log shows which call came first.
    const auto snapshot = std::ranges::find(calls, "overlayWindows.screenSnapshot (0,0,1440,900)");
    const auto grab = std::ranges::find_if(calls, [](const std::string& call) {
        return call.starts_with("overlayWindows.grabInput");
    });
    EXPECT_LT(snapshot, grab) << "the screen is read before the overlay covers it";
    ASSERT_TRUE(controller().overlay()->hasBackground());
    EXPECT_FALSE(controller().overlay()->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(colourAt({200, 400}), QColor(255, 0, 0)) << "Back, as it was";
    EXPECT_EQ(colourAt({1300, 800}), QColor(0, 0, 0)) << "the empty desktop";
    // The drag frames x 200 to 400 and y 150 to 300. (200, 400) is in Back but outside the frame,
    // and (300, 250) is inside it.
    press({200, 150});
    dragTo({400, 300});
    const QColor dimmed = colourAt({200, 400});
    EXPECT_LT(dimmed.red(), 220) << "the selected window is dimmed";
    EXPECT_EQ(dimmed.green(), 0);
    EXPECT_EQ(colourAt({300, 250}), QColor(255, 0, 0)) << "the framed part is not";
}

} // namespace
} // namespace quillet
