// The quiet reminder of a mini window over the fake desktop: the badge after a still picture,
// what counts as a change, the source states that make a still picture prove nothing, the
// setting, and when the tick runs. Time is the test's: each tick is run by hand at a chosen
// moment.
#include "app/miniwindow/FloatingWindowController.h"
#include "app/miniwindow/FrameView.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "app/miniwindow/MiniWindowView.h"
#include "app/quietreminder/QuietReminderBadgeView.h"
#include "app/quietreminder/QuietReminderController.h"
#include "core/preferences/AppPreferencesDomain.h"
#include "core/preferences/VindlePreferences.h"
#include "tests/app/miniwindow/MiniWindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quillet {
namespace {

constexpr std::uint32_t blue = 0xff2040c0;

class QuietReminderMiniWindowTest : public MiniWindowFixture {
protected:
    void SetUp() override {
        MiniWindowFixture::SetUp();
        ASSERT_TRUE(VindlePreferences::setQuietReminderStillThreshold(5));
        ASSERT_TRUE(VindlePreferences::setQuietReminderEnabled(true));
        window = openWindow({100, 100, 800, 450}, "Notes", blue);
        controller = std::make_unique<FloatingWindowController>(services(), record(window));
        controller->quietReminder().uptime = [this] { return now; };
        controller->show();
        settle();
        ASSERT_TRUE(showColour(blue));
    }
    void TearDown() override {
        controller->close();
        MiniWindowFixture::TearDown();
    }

    // The window shows `colour` and a frame of it reaches the picture.
    bool showColour(std::uint32_t colour) {
        const qint64 shown = controller->frameView().currentImage().cacheKey();
        desktop.setWindowColour(window, colour);
        if (desktop.capture().produceFrame(window) != 1)
            return false;
        // A new frame, also when it looks like the last one.
        return waitUntil([&] {
            const QImage& image = controller->frameView().currentImage();
            return !image.isNull() && image.cacheKey() != shown &&
                   centreColour(image) == (colour & 0xffffff);
        });
    }
    bool tickAt(double seconds) {
        now = seconds;
        controller->quietReminder().tick();
        return badgeShown();
    }
    bool badgeShown() const { return controller->view().quietBadge().isVisible(); }

    enum class Freeze { pause, minimise, otherDesktop };
    void freeze(Freeze kind, bool frozen) {
        switch (kind) {
        case Freeze::pause:
            controller->setCapturePaused(frozen);
            break;
        case Freeze::minimise:
            desktop.setWindowMinimized(window, frozen);
            break;
        case Freeze::otherDesktop:
            desktop.setWindowOnCurrentDesktop(window, !frozen);
            break;
        }
    }

    WindowId window = 0;
    std::unique_ptr<FloatingWindowController> controller;
    double now = 0;
};

TEST_F(QuietReminderMiniWindowTest, AStillPictureShowsTheBadgeAfterTheThresholdUntilItChanges) {
    EXPECT_FALSE(tickAt(100)) << "the first sample starts the count";
    EXPECT_FALSE(tickAt(104.5));
    // No frame has arrived since: a still window sends none, and that is what still means.
    EXPECT_TRUE(tickAt(105));

    // A shift of a few grey levels over the whole picture is within the tolerance.
    ASSERT_TRUE(showColour(0xff2444c4));
    EXPECT_TRUE(tickAt(106));

    ASSERT_TRUE(showColour(0xfff0f0f0));
    EXPECT_FALSE(tickAt(106.5)) << "a real change clears the badge";
    EXPECT_FALSE(tickAt(111)) << "and the count starts again from the change";
    EXPECT_TRUE(tickAt(111.5));
}

TEST_F(QuietReminderMiniWindowTest, TheThresholdIsReadAtEveryTick) {
    EXPECT_FALSE(tickAt(0));
    ASSERT_TRUE(VindlePreferences::setQuietReminderStillThreshold(60));
    EXPECT_FALSE(tickAt(30));
    EXPECT_TRUE(tickAt(60));
}

// Each way the source can stop showing itself as it is: the badge goes, a still picture does
// not count while it lasts, and after it counting starts only once a fresh frame was drawn.
TEST_F(QuietReminderMiniWindowTest, ASourceThatCannotDeliverIsNeverQuiet) {
    const struct {
        const char* name;
        Freeze kind;
    } cases[] = {
        {"capture paused", Freeze::pause},
        {"source minimised", Freeze::minimise},
        {"source on another desktop", Freeze::otherDesktop},
    };
    double t = 1000;
    std::uint32_t colour = blue;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A change first, so each case starts counting from nothing.
        colour = colour == blue ? 0xfff0f0f0 : blue;
        ASSERT_TRUE(showColour(colour));
        EXPECT_FALSE(tickAt(t));
        ASSERT_TRUE(tickAt(t + 5)) << "quiet before";

        freeze(c.kind, true);
        settle();
        EXPECT_FALSE(tickAt(t + 5.5));
        EXPECT_FALSE(tickAt(t + 100)) << "a picture that cannot change is not still";

        freeze(c.kind, false);
        settle();
        EXPECT_FALSE(tickAt(t + 101));
        EXPECT_FALSE(tickAt(t + 200)) << "the old picture is not trusted without a new frame";
        EXPECT_TRUE(controller->quietReminderNeedsFreshFrame());

        // The same picture as before, but fresh.
        ASSERT_TRUE(showColour(colour));
        EXPECT_FALSE(controller->quietReminderNeedsFreshFrame());
        EXPECT_FALSE(tickAt(t + 201)) << "counting starts afresh";
        EXPECT_TRUE(tickAt(t + 206));
        t += 1000;
    }
}

TEST_F(QuietReminderMiniWindowTest, AnErrorOverThePictureHidesTheBadgeAtOnce) {
    EXPECT_FALSE(tickAt(0));
    ASSERT_TRUE(tickAt(5));
    desktop.capture().endStreams(window, Error{ErrorCode::unavailable, "server gone"});
    settle();
    ASSERT_TRUE(controller->frameView().isShowingError());
    EXPECT_FALSE(badgeShown()) << "without waiting for a tick";
    EXPECT_FALSE(tickAt(100));
}

TEST_F(QuietReminderMiniWindowTest, SwitchingTheReminderOffHidesTheBadgeAtOnceAndStopsTheTick) {
    EXPECT_FALSE(tickAt(0));
    ASSERT_TRUE(tickAt(5));
    ASSERT_TRUE(controller->quietReminder().isTicking());

    ASSERT_TRUE(VindlePreferences::setQuietReminderEnabled(false));
    EXPECT_FALSE(badgeShown());
    EXPECT_FALSE(controller->quietReminder().isTicking());

    ASSERT_TRUE(VindlePreferences::setQuietReminderEnabled(true));
    EXPECT_TRUE(controller->quietReminder().isTicking());
    EXPECT_FALSE(tickAt(100)) << "counting starts from the first tick after switching on";
    EXPECT_TRUE(tickAt(105));
}

TEST_F(QuietReminderMiniWindowTest, TheTickRunsOnlyWhileAMiniWindowNeedsIt) {
    EXPECT_TRUE(controller->quietReminder().isTicking());
    EXPECT_FALSE(tickAt(0));
    ASSERT_TRUE(tickAt(5));

    controller->hideMiniWindow();
    EXPECT_FALSE(controller->quietReminder().isTicking());
    EXPECT_FALSE(controller->view().quietBadge().isVisibleTo(&controller->view()));

    controller->panel().show();
    EXPECT_TRUE(controller->quietReminder().isTicking());
    EXPECT_FALSE(tickAt(6)) << "a mini window shown again counts afresh";
    EXPECT_TRUE(tickAt(11));

    // Off in the settings: the first tick stops it; a new mini window does not start it.
    ASSERT_TRUE(AppPreferencesDomain::defaults().set("quietReminderEnabled", false));
    tickAt(12);
    EXPECT_FALSE(controller->quietReminder().isTicking());
    auto second = std::make_unique<FloatingWindowController>(services(), record(openWindow()));
    second->show();
    EXPECT_FALSE(second->quietReminder().isTicking());
    second->close();

    ASSERT_TRUE(VindlePreferences::setQuietReminderEnabled(true));
    ASSERT_TRUE(controller->quietReminder().isTicking());
    controller->close();
    EXPECT_FALSE(controller->quietReminder().isTicking());
    EXPECT_FALSE(controller->view().quietBadge().isVisibleTo(&controller->view()));
}

TEST_F(QuietReminderMiniWindowTest, TheBadgeIsCentredAtItsSizeAndLetsThePointerThrough) {
    const struct {
        int viewWidth;
        int badgeWidth;
    } cases[] = {{100, 120}, {200, 176}, {384, 190}};
    MiniWindowView& view = controller->view();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewWidth);
        view.resize(c.viewWidth, 216);
        const QRect badge = view.quietBadge().geometry();
        EXPECT_EQ(badge.size(), QSize(c.badgeWidth, 78));
        EXPECT_EQ(badge.center(), view.rect().center());
    }
    // Stacked over the picture, which would hide it.
    const QObjectList& backToFront = view.children();
    EXPECT_GT(backToFront.indexOf(&view.quietBadge()), backToFront.indexOf(&view.frameView()));
    EXPECT_FALSE(tickAt(0));
    ASSERT_TRUE(tickAt(5));
    // Presses and hover over the badge belong to the mini window.
    EXPECT_EQ(view.childAt(view.rect().center()), nullptr);
    EXPECT_EQ(view.quietBadge().hintText().toStdString(), "Picture is still");
    EXPECT_EQ(view.quietBadge().accessibleName().toStdString(), "Picture is still");
}

} // namespace
} // namespace quillet
