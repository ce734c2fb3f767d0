// The illustrations' clock: the test's own, so every tick's step is known. The view plays
// only while its window is exposed and not covered by other windows, and stands still under
// reduce motion.
#include "app/onboarding/OnboardingIllustrationView.h"

#include "core/onboarding/IllustrationTimeline.h"
#include "platform/fake/FakeDesktop.h"
#include "tests/app/localization/LocalizationTestSupport.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace quillet {
namespace {

class OnboardingIllustrationViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(640, 420);
        auto* layout = new QVBoxLayout(&window);
        view = new OnboardingIllustrationView(
            FeatureIllustrationKind::preview, QStringLiteral("caption"),
            IllustrationServices{.motionPreference = platform.motionPreference.get(),
                                 .uptime = [this] { return clock; },
                                 .coverage = platform.windowCoverage.get()});
        layout->addWidget(view);
    }

    void showWindow() {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Lets the 30-per-second timer run a few times at the current clock reading.
    static void letItTick() { QTest::qWait(120); }

    FakeDesktop desktop;
    Platform platform = desktop.makePlatform();
    test::ScopedPreferences preferences;
    double clock = 50.0;
    QWidget window;
    OnboardingIllustrationView* view = nullptr;
};

TEST_F(OnboardingIllustrationViewTest, TicksWhileExposedWithEachStepCapped) {
    EXPECT_FALSE(view->isTicking()) << "nothing plays before the window shows";
    showWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isTicking(); }, 2000));

    // Real time passes, the test's clock does not: nothing is added.
    letItTick();
    EXPECT_DOUBLE_EQ(view->elapsed(), 0.0);

    clock += 0.05;
    letItTick();
    EXPECT_NEAR(view->elapsed(), 0.05, 1e-9);

    // A long stall counts as one capped step.
    clock += 5.0;
    letItTick();
    EXPECT_NEAR(view->elapsed(), 0.05 + IllustrationTimeline::maximumStep, 1e-9);
    EXPECT_NEAR(view->progress(), view->elapsed() / IllustrationTimeline::loopDuration, 1e-9);
}

TEST_F(OnboardingIllustrationViewTest, NoTicksWhileTheWindowIsHidden) {
    showWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isTicking(); }, 2000));
    clock += 0.03;
    letItTick();
    const double before = view->elapsed();

    window.hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isTicking(); }, 2000));
    clock += 30.0;
    letItTick();
    EXPECT_DOUBLE_EQ(view->elapsed(), before);

    // Back on screen it goes on where it stopped: the time away does not count.
    showWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isTicking(); }, 2000));
    letItTick();
    EXPECT_DOUBLE_EQ(view->elapsed(), before);
    clock += 0.02;
    letItTick();
    EXPECT_NEAR(view->elapsed(), before + 0.02, 1e-9);
}

TEST_F(OnboardingIllustrationViewTest, NothingPlaysOrPaintsWhileOtherWindowsCoverIt) {
    showWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isTicking(); }, 2000));
    const auto id = static_cast<WindowId>(window.winId());
    // A second of the scene, a tenth at a time: enough for it to move and be repainted.
    auto playASecond = [&] {
        for (int step = 0; step < 10; ++step) {
            clock += 0.1;
            letItTick();
        }
    };
    std::uint64_t paints = view->paintCount();
    playASecond();
    ASSERT_GT(view->paintCount(), paints) << "the scene did not move in a second";
    const double before = view->elapsed();

    // Another window's coverage changes nothing here.
    desktop.setWindowCovered(id + 1, true);
    EXPECT_TRUE(view->isTicking());

    desktop.setWindowCovered(id, true);
    EXPECT_FALSE(view->isTicking());
    QTest::qWait(50);
    paints = view->paintCount();
    playASecond();
    EXPECT_DOUBLE_EQ(view->elapsed(), before);
    EXPECT_EQ(view->paintCount(), paints) << "a covered scene was repainted";

    // Uncovered, it goes on where it stopped and draws again.
    desktop.setWindowCovered(id, false);
    ASSERT_TRUE(view->isTicking());
    playASecond();
    EXPECT_GT(view->elapsed(), before);
    EXPECT_GT(view->paintCount(), paints);
}

TEST_F(OnboardingIllustrationViewTest, AWindowCoveredBeforeItShowsNeverStartsPlaying) {
    desktop.setWindowCovered(static_cast<WindowId>(window.winId()), true);
    showWindow();
    clock += 0.05;
    letItTick();
    EXPECT_FALSE(view->isTicking());
    EXPECT_DOUBLE_EQ(view->elapsed(), 0.0);
}

TEST_F(OnboardingIllustrationViewTest, ReduceMotionStandsStillAtSeventyTwoPercent) {
    desktop.setReduceMotion(true);
    showWindow();
    clock += 0.05;
    letItTick();
    EXPECT_FALSE(view->isTicking());
    EXPECT_DOUBLE_EQ(view->progress(), IllustrationTimeline::stillProgress);
    EXPECT_DOUBLE_EQ(view->elapsed(), 0.0);

    // The setting follows the desktop while the page shows.
    desktop.setReduceMotion(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isTicking(); }, 2000));
    desktop.setReduceMotion(true);
    EXPECT_FALSE(view->isTicking());
    EXPECT_DOUBLE_EQ(view->progress(), IllustrationTimeline::stillProgress);
}

} // namespace
} // namespace quillet
