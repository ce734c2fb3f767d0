// The guide over the fake desktop and the offscreen platform: its pages, the rule for the
// onboardingCompleted flag, and the permission page following the desktop while it shows.
#include "app/onboarding/OnboardingWindowController.h"

#include "app/onboarding/PermissionCard.h"
#include "app/onboarding/PermissionSettingsView.h"
#include "core/preferences/PreferenceNotifications.h"
#include "core/preferences/VindlePreferences.h"
#include "platform/fake/FakeDesktop.h"
#include "tests/app/localization/LocalizationTestSupport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillet {
namespace {

// A click on the box itself: the check box is as wide as the page, its label is not.
void clickBox(QCheckBox& box) {
    // An x of 6 lands on the indicator at the box's left edge, and the click is vertically
    // centred.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2));
}

// The guide is built from the fake desktop's permission and motion services. Its uptime is fixed
// at 0, so illustrations never advance. The explanation hook records each alert and returns 0, and
// the hover callback records every enabled value it receives.
class OnboardingWindowControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // English, so the literal texts compared below hold.
        preferences.setLanguage("en");
        guide = std::make_unique<OnboardingWindowController>(
            OnboardingServices{
                .permissions = platform.permissions.get(),
                .motionPreference = platform.motionPreference.get(),
                .uptime = [] { return 0.0; },
                .showExplanation =
                    [this](const AlertContent& alert) {
                        explanations.push_back(alert);
                        return 0;
                    },
            },
            [this](bool enabled) { hoverChanges.push_back(enabled); }, center);
    }
    // The guide is reset before the fixture's other members are destroyed.
    void TearDown() override { guide.reset(); }

    // The loop steps from `page` to the last page, and the final nextPage() on that page finishes
    // the guide. For example, from 0 with six pages, five steps reach index 5 and a sixth
    // finishes.
    void finishFrom(int page) {
        guide->show(page);
        while (guide->pageIndex() < OnboardingWindowController::totalPages - 1)
            guide->nextPage();
        guide->nextPage();
    }

    FakeDesktop desktop;
    Platform platform = desktop.makePlatform();
    test::ScopedPreferences preferences;
    NotificationCenter center;
    std::vector<AlertContent> explanations;
    std::vector<bool> hoverChanges;
    std::unique_ptr<OnboardingWindowController> guide;
};

// Requested pages are clamped into range, so -1 shows page 0 and 9 shows page 5; the counter is
// one-based over totalPages.
TEST_F(OnboardingWindowControllerTest, NavigationStaysWithinTheSixPages) {
    struct Case {
        int requested;
        int shown;
        const char* counter;
    };
    for (const Case c : {Case{0, 0, "1 / 6"}, Case{-1, 0, "1 / 6"}, Case{3, 3, "4 / 6"},
                         Case{5, 5, "6 / 6"}, Case{9, 5, "6 / 6"}}) {
        guide->show(c.requested);
        EXPECT_EQ(guide->pageIndex(), c.shown) << c.requested;
        EXPECT_EQ(guide->pageCounterText(), QString::fromLatin1(c.counter)) << c.requested;
    }
    EXPECT_TRUE(guide->window().isVisible());

    guide->show(0);
    // On the first page the previous button is disabled, and calling previousPage() anyway leaves
    // the index at 0.
    EXPECT_FALSE(guide->previousButton().isEnabled());
    guide->previousPage();
    EXPECT_EQ(guide->pageIndex(), 0) << "no page before the first";
    EXPECT_EQ(guide->pageTitleText(), QStringLiteral("① Pin a Window Quickly"));
    ASSERT_NE(guide->illustration(), nullptr);
    EXPECT_EQ(guide->illustration()->kind(), FeatureIllustrationKind::create);
    EXPECT_EQ(guide->nextButton().text(), QStringLiteral("Next"));

    // Four steps from page 0 reach index 4, the last page that has an illustration.
    for (int i = 0; i < 4; ++i)
        guide->nextPage();
    EXPECT_EQ(guide->pageIndex(), 4);
    EXPECT_EQ(guide->illustration()->kind(), FeatureIllustrationKind::resize);
    EXPECT_EQ(guide->permissionView(), nullptr);

    // The last page swaps its illustration for the permission view, and its next button reads as
    // the finishing action.
    guide->nextPage();
    EXPECT_EQ(guide->pageIndex(), 5);
    EXPECT_EQ(guide->pageTitleText(), QStringLiteral("⑥ Permissions and Common Settings"));
    EXPECT_EQ(guide->nextButton().text(), QStringLiteral("Get Started"));
    EXPECT_EQ(guide->illustration(), nullptr);
    ASSERT_NE(guide->permissionView(), nullptr);
    EXPECT_TRUE(guide->previousButton().isEnabled());

    // Stepping back from the last page drops the permission view.
    guide->previousPage();
    EXPECT_EQ(guide->pageIndex(), 4);
    EXPECT_EQ(guide->permissionView(), nullptr) << "the permission page goes with its page";
}

TEST_F(OnboardingWindowControllerTest, OnlyFinishingWithTheBoxTickedCompletesTheGuide) {
    struct Case {
        const char* name;
        bool completedBefore;
        bool ticked;
        bool finish;
        bool completedAfter;
    };
    // The cases pin down the rule that the flag is set only by finishing with the box ticked, and
    // is never cleared by the guide.
    const Case cases[] = {
        {"finished with the box ticked", false, true, true, true},
        {"finished with the box unticked", false, false, true, false},
        {"closed early with the box ticked", false, true, false, false},
        {"an unticked box never clears the flag", true, false, true, true},
        {"closing never clears the flag", true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)VindlePreferences::setOnboardingCompleted(c.completedBefore);
        guide->show(0);
        EXPECT_TRUE(guide->suppressCheckbox().isChecked()) << "the box starts ticked";
        guide->suppressCheckbox().setChecked(c.ticked);
        if (c.finish) {
            finishFrom(0);
        } else {
            // Closing early means reaching the last page and closing the window instead of
            // pressing the finishing button.
            guide->show(5);
            guide->window().close();
        }
        EXPECT_FALSE(guide->window().isVisible());
        EXPECT_EQ(VindlePreferences::onboardingCompleted(), c.completedAfter);
        // The box is ticked again so the next case begins from the same state, whatever the guide
        // keeps between showings.
        guide->suppressCheckbox().setChecked(true);
    }
    // The window is kept for the next showing.
    guide->show(2);
    EXPECT_TRUE(guide->window().isVisible());
    EXPECT_EQ(guide->pageIndex(), 2);
}

TEST_F(OnboardingWindowControllerTest, PermissionPageFollowsTheDesktopWhileItShows) {
    // Only capture is refused, with a named missing extension; accessibility stays granted.
    desktop.refuseScreenCapture({MissingCapability::xExtension, "Composite"});
    guide->show(5);
    PermissionSettingsView* page = guide->permissionView();
    ASSERT_NE(page, nullptr);
    // The permission page refreshes on a timer while it is shown; the checks after the desktop
    // changes below depend on that.
    EXPECT_TRUE(page->permissions().isRefreshingPeriodically());
    PermissionCard& screen = page->screenCard();
    PermissionCard& control = page->accessibilityCard();
    // A refused card reads "Not Granted" with an enabled "Turn On" button and names the missing
    // extension. A granted card reads "Done" with its button disabled.
    EXPECT_EQ(screen.status(), QStringLiteral("Not Granted"));
    EXPECT_EQ(screen.button().text(), QStringLiteral("Turn On"));
    EXPECT_TRUE(screen.button().isEnabled());
    EXPECT_TRUE(screen.reasons().contains(QStringLiteral("Composite")));
    EXPECT_EQ(control.status(), QStringLiteral("Granted"));
    EXPECT_EQ(control.button().text(), QStringLiteral("Done"));
    EXPECT_FALSE(control.button().isEnabled());

    // The "turn on" button explains what is missing; it opens nothing else.
    QTest::mouseClick(&screen.button(), Qt::LeftButton);
    // The click goes through the showExplanation hook exactly once.
    ASSERT_EQ(explanations.size(), 1u);
    EXPECT_TRUE(explanations[0].informativeText.contains(QStringLiteral("Composite")));

    // Changes on the desktop show within the one-second refresh, without a click.
    desktop.grantScreenCapture();
    desktop.refuseAccessibility({MissingCapability::windowManager, ""});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return screen.status() == QStringLiteral("Granted") &&
                   control.status() == QStringLiteral("Not Granted");
        },
        2500));
    EXPECT_FALSE(screen.button().isEnabled());
    // The reason given for a missing window manager names the hint standard it lacks.
    EXPECT_TRUE(control.reasons().contains(QStringLiteral("EWMH")));
}

TEST_F(OnboardingWindowControllerTest, HoverSwitchWritesItsSettingAndStartsOrStopsTheButton) {
    (void)VindlePreferences::setHoverTriggerEnabled(true);
    (void)VindlePreferences::setPreviewOnHoverEnabled(true);
    guide->show(5);
    PermissionSettingsView* page = guide->permissionView();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->hoverCheckbox().isChecked());

    // Each click writes the setting and calls the hover callback with the new value, so two clicks
    // record false, then true.
    clickBox(page->hoverCheckbox());
    EXPECT_FALSE(VindlePreferences::hoverTriggerEnabled());
    clickBox(page->hoverCheckbox());
    EXPECT_TRUE(VindlePreferences::hoverTriggerEnabled());
    EXPECT_EQ(hoverChanges, (std::vector<bool>{false, true}));

    // The preview box writes only its own setting and never calls the hover callback.
    clickBox(page->previewCheckbox());
    EXPECT_FALSE(VindlePreferences::previewOnHoverEnabled());
    EXPECT_EQ(hoverChanges.size(), 2u) << "the preview switch leaves the pin button alone";
}

TEST_F(OnboardingWindowControllerTest, LanguageChangeRerendersTheSamePage) {
    guide->show(1);
    const QString english = guide->pageTitleText();
    // Posting the language notification makes the guide re-render in place: it stays on page 1,
    // but with a new title and a new, non-empty window title.
    preferences.setLanguage("de");
    center.post(PreferenceNotification::appLanguageDidChange);
    EXPECT_EQ(guide->pageIndex(), 1);
    EXPECT_NE(guide->pageTitleText(), english);
    EXPECT_NE(guide->window().windowTitle(), QStringLiteral("Welcome to Quillet"));
    EXPECT_FALSE(guide->window().windowTitle().isEmpty());
}

} // namespace
} // namespace quillet
