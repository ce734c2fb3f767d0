// When the launch shows the guide, and the guide's pin-button switch reaching the button.
#include "app/onboarding/PermissionSettingsView.h"
#include "core/preferences/VindlePreferences.h"
#include "tests/app/shell/AppDelegateFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>

namespace quillet {
namespace {

// A click on the box itself: the check box is as wide as the page, its label is not.
void clickSwitch(QCheckBox& box) {
    // x = 6 falls on the box's indicator, and the y is the vertical centre, so the click toggles
    // the switch.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2));
}

class AppDelegateOnboardingTest : public AppDelegateFixture {
protected:
    // The guide's window on screen, found as a person would: a visible top-level window.
    static bool guideShows() {
        // A guide that exists but is hidden does not count; only a visible top-level window named
        // onboardingWindow does.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QStringLiteral("onboardingWindow") && widget->isVisible())
                return true;
        return false;
    }
    // The launch shows the guide from the event loop, after the launch has finished.
    static void afterTheLaunch() {
        // Two passes, so work queued during the first pass also runs before the test looks.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

// The guide shows only when onboarding is not done and there is no --settings argument; the third
// case is a first start that still shows no guide.
TEST_F(AppDelegateOnboardingTest, LaunchShowsTheGuideOnlyToANewUserWithoutSettingsArgument) {
    struct Case {
        const char* name;
        QStringList arguments;
        bool returningUser;
        bool shown;
    };
    const Case cases[] = {
        {"first start", {QStringLiteral("quillet")}, false, true},
        {"returning user", {QStringLiteral("quillet")}, true, false},
        {"first start for the settings",
         {QStringLiteral("quillet"), QStringLiteral("--settings")},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)VindlePreferences::setOnboardingCompleted(false);
        launch(c.arguments, c.returningUser);
        afterTheLaunch();
        EXPECT_EQ(guideShows(), c.shown);
        if (c.shown) {
            // A newly shown guide opens at page index 0.
            EXPECT_EQ(delegate->onboarding().pageIndex(), 0);
        }
        // Destroying the delegate must also remove its guide window, or the next case would see
        // it.
        delegate.reset();
        EXPECT_FALSE(guideShows()) << "the guide goes with the application";
    }
}

TEST_F(AppDelegateOnboardingTest, GuideCanBeReopenedAndItsSwitchDrivesThePinButton) {
    launch();
    afterTheLaunch();
    ASSERT_FALSE(guideShows());
    delegate->showOnboarding();
    EXPECT_TRUE(guideShows());
    EXPECT_EQ(delegate->onboarding().pageIndex(), 0);

    ASSERT_NE(delegate->hoverTrigger(), nullptr);
    // The expected state is read from the setting, not assumed, so the test holds whether the
    // button starts on or off.
    const bool wasRunning = delegate->hoverTrigger()->isRunning();
    EXPECT_EQ(wasRunning, VindlePreferences::hoverTriggerEnabled());
    // Page index 5 is the permission page; guideStatistics counts pages from 1, so the same page
    // is reported as 6.
    delegate->onboarding().show(5);
    PermissionSettingsView* page = delegate->onboarding().permissionView();
    ASSERT_NE(page, nullptr);
    // One click flips both the stored setting and the running button; the second click brings the
    // button back to where it started.
    clickSwitch(page->hoverCheckbox());
    EXPECT_EQ(VindlePreferences::hoverTriggerEnabled(), !wasRunning);
    EXPECT_EQ(delegate->hoverTrigger()->isRunning(), !wasRunning);
    clickSwitch(page->hoverCheckbox());
    EXPECT_EQ(delegate->hoverTrigger()->isRunning(), wasRunning);
}

TEST_F(AppDelegateOnboardingTest, StatisticsFollowTheGuideWhileItShows) {
    launch();
    afterTheLaunch();
    EXPECT_FALSE(delegate->guideStatistics()) << "no guide, nothing to say of it";

    delegate->showOnboarding();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&delegate->onboarding().window()));
    // Waits up to 2000 ms for the window to be exposed and its illustration to start ticking;
    // before that, statistics would show no playing illustration.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return delegate->onboarding().illustration() &&
                   delegate->onboarding().illustration()->isTicking();
        },
        2000));
    auto shown = delegate->guideStatistics();
    ASSERT_TRUE(shown);
    // Index 0 on screen is reported as page 1.
    EXPECT_EQ(shown->page, 1);
    EXPECT_EQ(shown->title, delegate->onboarding().pageTitleText().toStdString());
    ASSERT_TRUE(shown->illustration);
    EXPECT_TRUE(shown->illustration->playing);

    // The desktop covers the guide's window: the page stops playing.
    const auto guideWindow = static_cast<WindowId>(delegate->onboarding().window().winId());
    // Covering is keyed by the native window id, so the fake desktop's report stops the
    // illustration, and uncovering starts it again.
    desktop.setWindowCovered(guideWindow, true);
    shown = delegate->guideStatistics();
    ASSERT_TRUE(shown && shown->illustration);
    EXPECT_FALSE(shown->illustration->playing);
    desktop.setWindowCovered(guideWindow, false);
    EXPECT_TRUE(delegate->guideStatistics()->illustration->playing);

    // The permission page states each capability as the desktop offers it.
    desktop.refuseScreenCapture({MissingCapability::xExtension, "Composite"});
    delegate->onboarding().show(5);
    shown = delegate->guideStatistics();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->page, 6);
    EXPECT_FALSE(shown->illustration);
    ASSERT_EQ(shown->permissions.size(), 2u);
    EXPECT_NE(shown->permissions[0].reasons.find("Composite"), std::string::npos)
        << shown->permissions[0].reasons;
    EXPECT_NE(shown->permissions[0].status, shown->permissions[1].status)
        << "capture is missing, window control is not";

    // Once the window is hidden, the statistics report nothing.
    delegate->onboarding().window().hide();
    EXPECT_FALSE(delegate->guideStatistics());
}

} // namespace
} // namespace quillet
