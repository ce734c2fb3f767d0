/*
 * Drives LanguageController, which holds the language context (stored preference, resolved
 * language and a revision counter) and posts appLanguageDidChange when that context changes. The
 * fixture feeds the controller a desktop language list it can edit and counts announcements on a
 * private notification center, so each test can change the stored choice or the desktop list,
 * reload, and read both the context and the count. Locale-change events and the preference setter
 * are expected to reload only once the event loop runs, which the tests drive with processEvents.
 */
#include "app/localization/LanguageController.h"

#include "LocalizationTestSupport.h"
#include "core/preferences/LanguagePreference.h"
#include "core/preferences/PreferenceNotifications.h"
#include "core/preferences/VindlePreferences.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <memory>

namespace quillet {
namespace {

using test::ScopedPreferences;

class LanguageControllerTest : public ::testing::Test {
protected:
    LanguageControllerTest() {
        // Registered before any controller exists, so announcements made during construction would
        // also be counted.
        announcing = center.addObserver(PreferenceNotification::appLanguageDidChange,
                                        [this] { ++announcements; });
    }

    std::unique_ptr<LanguageController> makeController() {
        // The lambda reads preferred at each call, so assigning to preferred between reloads
        // stands in for the desktop changing its languages.
        return std::make_unique<LanguageController>([this] { return preferred; }, center);
    }

    // Declared first so the in-memory store is in place before the center and any controller, and
    // removed last.
    ScopedPreferences preferences;
    NotificationCenter center;
    std::vector<std::string> preferred = {"fr-FR"};
    int announcements = 0;
    // Members are destroyed in reverse order, so this observation goes before the center it was
    // added to.
    NotificationCenter::Observation announcing;
};

TEST_F(LanguageControllerTest, StartsFromTheStoredChoiceWithoutAnnouncing) {
    auto controller = makeController();
    // With no stored choice the preference is "system" and fr-FR resolves to "fr" with revision 0;
    // the raw stored value "English" is expected to come back as "en".
    EXPECT_EQ(controller->context(), (LanguageContext{"system", "fr", "fr", 0}));
    preferences.setLanguage("English");
    EXPECT_EQ(makeController()->context(), (LanguageContext{"en", "en", "en", 0}));
    EXPECT_EQ(announcements, 0);
}

TEST_F(LanguageControllerTest, AnnouncesOnlyChangesOfTheLanguageInEffect) {
    auto controller = makeController();
    preferred = {"de-DE"};
    controller->reload(false);
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(controller->context(), (LanguageContext{"system", "de", "de", 1}));

    // de-AT resolves to the same "de", so the reload neither announces nor bumps the revision.
    preferred = {"de-AT"};
    controller->reload(false);
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(controller->context().revision, 1u);
}

TEST_F(LanguageControllerTest, ForcedReloadAlwaysAnnounces) {
    auto controller = makeController();
    // A forced reload announces and bumps the revision even when nothing changed: two calls give a
    // count and revision of 2.
    controller->reload(true);
    controller->reload(true);
    EXPECT_EQ(announcements, 2);
    EXPECT_EQ(controller->context(), (LanguageContext{"system", "fr", "fr", 2}));
}

TEST_F(LanguageControllerTest, AStoredChoiceChangedElsewhereIsAnnouncedEvenWithTheSameLanguage) {
    auto controller = makeController();
    // The preference moves from "system" to "fr" while the resolved language stays "fr"; that
    // still counts as a change.
    preferences.setLanguage("fr");
    controller->reload(false);
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(controller->context(), (LanguageContext{"fr", "fr", "fr", 1}));
    // A concrete choice no longer follows the desktop.
    preferred = {"ja-JP"};
    controller->reload(false);
    EXPECT_EQ(announcements, 1);
}

TEST_F(LanguageControllerTest, ApplicationLocaleChangeReloadsAfterTheEvent) {
    auto controller = makeController();
    preferred = {"ko-KR"};
    // sendEvent delivers synchronously, so any reload run inside the handler would already show in
    // the count.
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    EXPECT_EQ(announcements, 0) << "the reload is scheduled, not run inside the event";
    QCoreApplication::processEvents();
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(controller->context().effectiveLanguage, "ko");
}

TEST_F(LanguageControllerTest, ScheduledReloadOfAControllerThatIsGoneDoesNothing) {
    auto controller = makeController();
    preferred = {"ko-KR"};
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    // The controller is destroyed while its reload is still queued; the queued work must notice
    // and do nothing.
    controller.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(announcements, 0);
}

TEST(SharedLanguageController, LanguageSetterAnnouncesOnceAfterTheCurrentEvent) {
    ScopedPreferences preferences;
    LanguageController& shared = LanguageController::shared();
    // Drains work queued by earlier tests or by creating the shared controller, so the counts
    // below start clean.
    QCoreApplication::processEvents();
    int announcements = 0;
    auto& center = NotificationCenter::defaultCenter();
    const auto observation =
        center.addObserver(PreferenceNotification::appLanguageDidChange, [&] { ++announcements; });
    const auto revision = shared.context().revision;

    ASSERT_TRUE(VindlePreferences::setLanguage(AppLanguage::german));
    EXPECT_EQ(announcements, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(shared.context().preference, "de");
    EXPECT_EQ(shared.context().revision, revision + 1);

    // Choosing the language already in effect still announces once.
    ASSERT_TRUE(VindlePreferences::setLanguage(AppLanguage::german));
    QCoreApplication::processEvents();
    EXPECT_EQ(announcements, 2);
    EXPECT_EQ(shared.context().revision, revision + 2);
}

} // namespace
} // namespace quillet
