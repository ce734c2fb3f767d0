// The settings window's rows over the fake desktop: what each control writes (with its clamp
// or snap), what it shows for stored values, that a change made elsewhere reaches the open
// window but never while a slider is held, and the rows that run commands (launch at login,
// feedback, diagnostics, the pin-button switch, appearance and language).
#include "tests/app/settings/SettingsWindowTestSupport.h"

#include "app/localization/L10n.h"
#include "app/localization/LanguageController.h"
#include "app/shell/Appearance.h"
#include "core/cli/CommandLine.h"
#include "core/cli/DefaultsCommand.h"
#include "core/preferences/VindlePreferences.h"
#include "platform/linux/AppEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <optional>
#include <string>

namespace quillet {
namespace {

using test::SettingsWindowFixture;

// Adds direct store reads, writes through the command-line defaults path, and a way to choose
// combo box entries by title.
class SettingsWindowTest : public SettingsWindowFixture {
public:
    // The raw stored value, or nullopt when the key is absent.
    std::optional<PreferenceValue> stored(const char* key) {
        return preferences.store->object(key);
    }

    // `quillet defaults write|delete ...` as the running program carries it out.
    void defaults(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "defaults");
        const auto command = parseCommandLine(arguments);
        ASSERT_TRUE(command);
        EXPECT_EQ(
            DefaultsCommand(NotificationCenter::defaultCenter(), {}).run(command->defaults).status,
            0);
    }

    // Setting the index alone does not emit `activated`, which Qt sends only for a user's choice,
    // so it is emitted by hand for the row to act on it.
    void choose(const QString& id, const QString& title) {
        auto* popup = control<QComboBox>(id);
        ASSERT_NE(popup, nullptr) << id.toStdString();
        const int index = popup->findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        popup->setCurrentIndex(index);
        Q_EMIT popup->activated(index);
    }
};

// Slider size is a factor of 320 px. 1.23 snaps to 1.2, giving 384; the slider runs from 0.5 (160)
// to 4 (1280), and 9 stops at 4. Opacity rounds to two decimals (0.456 becomes 0.46) with a floor
// of 0.1. The still time rounds to whole seconds, with a top of 300. Combo rows store fixed values
// that are not the English titles shown.
TEST_F(SettingsWindowTest, EachRowWritesItsKeyWithItsClampOrSnap) {
    struct Case {
        const char* name;
        SettingsTab tab;
        std::function<void(SettingsWindowTest&)> act;
        const char* key;
        PreferenceValue expected;
        // The slider's value label afterwards, when the row has one.
        const char* label = nullptr;
    };
    auto move = [](const char* id, double value) {
        return [=](SettingsWindowTest& t) {
            auto* slider = t.control<SettingsSlider>(QString::fromLatin1(id));
            ASSERT_NE(slider, nullptr) << id;
            slider->moveTo(value);
        };
    };
    auto pick = [](const char* id, const char* title) {
        return [=](SettingsWindowTest& t) {
            t.choose(QString::fromLatin1(id), QString::fromUtf8(title));
        };
    };
    auto flip = [](const char* id) {
        return [=](SettingsWindowTest& t) {
            auto* toggle = t.control<QCheckBox>(QString::fromLatin1(id));
            ASSERT_NE(toggle, nullptr) << id;
            toggle->click();
        };
    };
    const Case cases[] = {
        {"size snaps to one decimal", SettingsTab::general, move("size", 1.23),
         "defaultMiniWindowWidth", 384.0, "1.2×"},
        {"size at its floor", SettingsTab::general, move("size", 0.5), "defaultMiniWindowWidth",
         160.0, "0.5×"},
        {"size at its top", SettingsTab::general, move("size", 4), "defaultMiniWindowWidth", 1280.0,
         "4×"},
        {"size beyond the slider", SettingsTab::general, move("size", 9), "defaultMiniWindowWidth",
         1280.0, "4×"},
        {"opacity", SettingsTab::general, move("opacity", 0.456), "miniWindowOpacity", 0.46, "46%"},
        {"opacity below its floor", SettingsTab::general, move("opacity", 0), "miniWindowOpacity",
         0.1, "10%"},
        {"preview delay", SettingsTab::general, move("delay", 0.7), "previewDelay", 0.7, "0.7 s"},
        {"still time in whole seconds", SettingsTab::personalization, move("quietDelay", 120.4),
         "quietReminderStillThreshold", 120.0, "120 s"},
        {"still time at its top", SettingsTab::personalization, move("quietDelay", 900),
         "quietReminderStillThreshold", 300.0, "300 s"},
        {"placement", SettingsTab::general, pick("placement", "Top"), "miniWindowPlacement",
         std::string("上"), nullptr},
        {"frame rate", SettingsTab::screen, pick("fps", "60 fps"), "captureFrameRate",
         std::int64_t{60}, nullptr},
        {"default screen", SettingsTab::screen, pick("screen", "Main Screen"), "defaultScreen",
         std::string("主屏幕"), nullptr},
        {"appearance", SettingsTab::theme, pick("appearance", "Light"), "appearance",
         std::string("浅色"), nullptr},
        {"button colour", SettingsTab::theme, pick("triggerStyle", "Rose Pink"), "triggerStyle",
         std::string("玫瑰粉"), nullptr},
        {"hover preview off", SettingsTab::general, flip("preview"), "previewOnHoverEnabled", false,
         nullptr},
        {"restoring pins off", SettingsTab::general, flip("restorePins"), "restorePinsAtStart",
         false, nullptr},
        {"focus mode on", SettingsTab::personalization, flip("focusMode"), "focusModeEnabled", true,
         nullptr},
        {"thumbnails off", SettingsTab::screen, flip("thumbnails"), "menuThumbnails", false,
         nullptr},
        {"preview size large", SettingsTab::general,
         [](SettingsWindowTest& t) {
             auto* large =
                 t.page().findChild<QWidget*>("scale")->findChild<QPushButton*>("segment2");
             ASSERT_NE(large, nullptr);
             large->click();
         },
         "previewScale", 4.0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty store except the language, which keeps the shown titles
        // in English.
        for (const std::string& key : preferences.store->keys())
            if (key != "language")
                (void)preferences.store->remove(key);
        open(c.tab);
        c.act(*this);
        EXPECT_EQ(stored(c.key), c.expected);
        // Every slider on the page is checked, because findChild returns only the first one, which
        // need not be the slider that moved.
        if (c.label) {
            auto* slider = page().findChild<SettingsSlider*>();
            ASSERT_NE(slider, nullptr);
            // The row whose slider moved, found by what it wrote.
            bool shown = false;
            for (SettingsSlider* each : page().findChildren<SettingsSlider*>())
                shown = shown || each->valueLabel().text() == QString::fromUtf8(c.label);
            EXPECT_TRUE(shown) << "no slider reads " << c.label;
        }
        // Lets the changes queued by this case settle before the next case opens its tab.
        settle();
    }
    // Some cases change the appearance, which applies to the whole application, so it is set back
    // to follow the system.
    applyAppearance(AppearanceMode::system);
}

// 2.96 counts as the medium segment, and its detail shows 3.0×, rounded to one decimal. 2.5 is
// near none of the three segments, so none is checked.
TEST_F(SettingsWindowTest, StoredValuesChooseWhatTheControlsShow) {
    (void)preferences.store->set("previewScale", 2.96);
    (void)preferences.store->set("captureFrameRate", std::int64_t{15});
    (void)preferences.store->set("defaultMiniWindowWidth", 384.0);
    open(SettingsTab::general);
    auto* scale = page().findChild<QWidget*>("scale");
    EXPECT_TRUE(scale->findChild<QPushButton*>("segment1")->isChecked()) << "2.96 is medium";
    EXPECT_EQ(control<SettingsSlider>("size")->valueLabel().text(), QStringLiteral("1.2×"));
    EXPECT_EQ(page().findChild<QWidget*>("row-scale")->findChild<QLabel*>("detail")->text(),
              QStringLiteral("3.0× the size of the mini window"));

    (void)preferences.store->set("previewScale", 2.5);
    open(SettingsTab::general);
    for (QPushButton* segment : page().findChild<QWidget*>("scale")->findChildren<QPushButton*>())
        EXPECT_FALSE(segment->isChecked()) << "2.5 is none of the three";

    open(SettingsTab::screen);
    // A stored frame rate missing from the menu leaves the combo with no entry chosen.
    EXPECT_EQ(control<QComboBox>("fps")->currentIndex(), -1) << "15 fps is not in the menu";
    EXPECT_TRUE(control<QComboBox>("fps")->currentText().isEmpty());
}

// Every key holds a string of the wrong kind, and the bool key holds a huge double. Each tab must
// still open. The size row falls back to 1.2× (384 / 320) and opacity to 100%.
TEST_F(SettingsWindowTest, ACorruptPreferencesFileShowsDefaultsOnEveryTab) {
    for (const char* key :
         {"defaultMiniWindowWidth", "miniWindowOpacity", "previewDelay", "captureFrameRate",
          "miniWindowPlacement", "appearance", "triggerStyle", "language", "previewScale",
          "quietReminderStillThreshold", "shortcut.pinRegion"})
        (void)preferences.store->set(key, std::string("\x01garbage"));
    (void)preferences.store->set("hoverTriggerEnabled", 1e308);
    for (SettingsTab tab : allSettingsTabs) {
        open(tab);
        EXPECT_EQ(controller->selectedTab(), tab);
    }
    open(SettingsTab::general);
    EXPECT_EQ(control<SettingsSlider>("size")->valueLabel().text(), QStringLiteral("1.2×"));
    EXPECT_EQ(control<SettingsSlider>("opacity")->valueLabel().text(), QStringLiteral("100%"));
}

// Rebuilds are counted through renderCount. Deleting the key brings the default, 30 fps, back.
TEST_F(SettingsWindowTest, AChangeMadeElsewhereReachesTheOpenWindow) {
    open(SettingsTab::screen);
    const int before = controller->renderCount();
    defaults({"write", "captureFrameRate", "-int", "10"});
    settle();
    EXPECT_GT(controller->renderCount(), before);
    EXPECT_EQ(control<QComboBox>("fps")->currentText(), QStringLiteral("10 fps"));

    defaults({"delete", "captureFrameRate"});
    settle();
    EXPECT_EQ(control<QComboBox>("fps")->currentText(), QStringLiteral("30 fps"));

    // Several writes in one go rebuild the page once.
    const int beforeBurst = controller->renderCount();
    defaults({"write", "menuThumbnails", "-bool", "false"});
    defaults({"write", "defaultScreen", "主屏幕"});
    settle();
    // Two writes before settling cause one rebuild, not two.
    EXPECT_EQ(controller->renderCount(), beforeBurst + 1);
    EXPECT_FALSE(control<QCheckBox>("thumbnails")->isChecked());
    EXPECT_EQ(control<QComboBox>("screen")->currentText(), QStringLiteral("Main Screen"));

    // A hidden window waits until it is shown, and then reads the store.
    controller->window().hide();
    const int hidden = controller->renderCount();
    defaults({"write", "captureFrameRate", "-int", "5"});
    settle();
    // No rebuild while the window is hidden. Opening it again reads the store and shows 5 fps.
    EXPECT_EQ(controller->renderCount(), hidden);
    open(SettingsTab::screen);
    EXPECT_EQ(control<QComboBox>("fps")->currentText(), QStringLiteral("5 fps"));
}

// While the slider is held down, each move is written (3.0 × 320 = 960) but the page is not
// rebuilt, even for an outside change. Releasing it brings exactly one rebuild, which shows the
// waiting change.
TEST_F(SettingsWindowTest, NothingIsRebuiltWhileASliderIsDragged) {
    open(SettingsTab::general);
    auto* size = control<SettingsSlider>("size");
    const int before = controller->renderCount();
    size->slider().setSliderDown(true);
    for (double value : {1.0, 1.5, 2.26, 3.0})
        size->moveTo(value);
    // A change from elsewhere in the middle of the drag waits too.
    defaults({"write", "previewDelay", "0.9"});
    settle();
    EXPECT_EQ(controller->renderCount(), before);
    EXPECT_EQ(control<SettingsSlider>("size"), size) << "the slider under the pointer stays";
    EXPECT_EQ(stored("defaultMiniWindowWidth"), PreferenceValue(960.0)) << "each step is written";

    size->slider().setSliderDown(false);
    settle();
    EXPECT_EQ(controller->renderCount(), before + 1) << "the waiting change shows after the drag";
    EXPECT_EQ(control<SettingsSlider>("delay")->valueLabel().text(), QStringLiteral("0.9 s"));
}

// The window's own writes rebuild the page only when a row shows text that depends on them, as the
// preview-size detail does.
TEST_F(SettingsWindowTest, OwnWritesDoNotRebuildUnlessThePageShowsThem) {
    open(SettingsTab::general);
    int before = controller->renderCount();
    control<QCheckBox>("preview")->click();
    choose("placement", "Bottom");
    settle();
    EXPECT_EQ(controller->renderCount(), before);

    // The preview-size row says the factor it set.
    page().findChild<QWidget*>("scale")->findChild<QPushButton*>("segment0")->click();
    settle();
    EXPECT_EQ(controller->renderCount(), before + 1);
    EXPECT_EQ(page().findChild<QWidget*>("row-scale")->findChild<QLabel*>("detail")->text(),
              QStringLiteral("2.0× the size of the mini window"));
}

TEST_F(SettingsWindowTest, ThePinButtonSwitchWritesThenTellsTheApplicationOnce) {
    open(SettingsTab::theme);
    auto* hover = control<QCheckBox>("hover");
    ASSERT_TRUE(hover->isChecked());
    hover->click();
    EXPECT_EQ(stored("hoverTriggerEnabled"), PreferenceValue(false));
    // The application is told once, with the new value, after the store holds it.
    EXPECT_EQ(hoverCalls, std::vector<bool>{false});
}

// The switch shows the login entry's actual state. When removing the entry fails, the switch
// returns to on and one alert carries the failure's text.
TEST_F(SettingsWindowTest, LaunchAtLoginShowsTheRealStateAndSpringsBackOnFailure) {
    desktop.setLoginItemStatus(LoginItemStatus::enabled);
    open(SettingsTab::general);
    auto* launch = control<QCheckBox>("launch");
    ASSERT_NE(launch, nullptr);
    EXPECT_TRUE(launch->isChecked()) << "the entry exists, so the switch is on";

    launch->click();
    EXPECT_EQ(desktop.loginItemStatus(), LoginItemStatus::notRegistered);
    EXPECT_FALSE(launch->isChecked());
    launch->click();
    EXPECT_EQ(desktop.loginItemStatus(), LoginItemStatus::enabled);
    EXPECT_TRUE(alerts.empty());

    desktop.failCalls(
        FakeCall::loginItemsUnregister,
        Error{ErrorCode::io, "Cannot remove quillet.desktop: Read-only file system."});
    launch->click();
    EXPECT_TRUE(launch->isChecked()) << "the switch springs back";
    EXPECT_EQ(desktop.loginItemStatus(), LoginItemStatus::enabled);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Couldn’t change Launch at Login"));
    EXPECT_EQ(alerts[0].informativeText,
              QStringLiteral("Cannot remove quillet.desktop: Read-only file system."));

    // A desktop with no place for the entry shows the switch off and unusable.
    desktop.setLoginItemStatus(LoginItemStatus::notFound);
    open(SettingsTab::general);
    EXPECT_FALSE(control<QCheckBox>("launch")->isEnabled());
}

TEST_F(SettingsWindowTest, FeedbackOpensTheBuildsAddressOrSaysWhereToWrite) {
    open(SettingsTab::about);
    auto* status = control<QLabel>("about-feedback-status");
    ASSERT_NE(status, nullptr);
    control<QPushButton>("about-feedback")->click();
    // The feedback button opens a mail link and keeps the status line hidden. When opening fails,
    // the status line appears with the address to write to.
    EXPECT_EQ(desktop.callCount("workspace.openUrl"), 1u);
    const std::vector<std::string> calls = desktop.calls();
    EXPECT_NE(std::ranges::find(calls, "workspace.openUrl mailto:support@quillet.app"),
              calls.end());
    EXPECT_TRUE(status->isHidden());

    desktop.failCalls(FakeCall::workspaceOpenUrl, Error{ErrorCode::unavailable, "no xdg-open"});
    control<QPushButton>("about-feedback")->click();
    EXPECT_FALSE(status->isHidden());
    EXPECT_TRUE(status->text().contains(QStringLiteral("support@quillet.app")));
}

// The copied text starts with the version and build, and carries the OS version, both permission
// states and values from the store: 384, the default width, and the stored 24 fps.
TEST_F(SettingsWindowTest, DiagnosticsComeFromTheBuildAndTheSettings) {
    (void)preferences.store->set("captureFrameRate", std::int64_t{24});
    desktop.refuseAccessibility();
    open(SettingsTab::about);
    QApplication::clipboard()->clear();
    control<QPushButton>("about-diagnostics")->click();
    const QString copied = QApplication::clipboard()->text();
    const QString version = QString::fromStdString(AppEnvironment::version());
    const QString build = QString::fromStdString(AppEnvironment::buildNumber());
    EXPECT_TRUE(copied.startsWith(QStringLiteral("Quillet %1 (build %2)\n").arg(version, build)))
        << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("Linux ") +
                                QString::fromStdString(AppEnvironment::osVersion())));
    EXPECT_TRUE(copied.contains(QStringLiteral("Screen recording: Granted")));
    EXPECT_TRUE(copied.contains(QStringLiteral("Accessibility: Not Granted")));
    EXPECT_TRUE(copied.contains(QStringLiteral("384")));
    EXPECT_TRUE(copied.contains(QStringLiteral("24 fps")));
}

TEST_F(SettingsWindowTest, TheGuideRowRunsItsCallback) {
    open(SettingsTab::about);
    control<QPushButton>("about-guide")->click();
    EXPECT_EQ(onboardingShown, 1);
}

TEST_F(SettingsWindowTest, ALanguageChangeRetitlesTheWindowAndEveryTab) {
    // Forces the language to be read again before the window opens.
    LanguageController::shared().reload(true);
    open(SettingsTab::language);
    EXPECT_EQ(controller->window().windowTitle(), QStringLiteral("Quillet Settings"));
    choose("language", "Deutsch");
    // Retitling happens later, not inside the combo's handler, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return controller->window().windowTitle() == QStringLiteral("Quillet Einstellungen");
    }));
    EXPECT_EQ(stored("language"), PreferenceValue(std::string("de")));
    auto* general = controller->window().findChild<QToolButton*>("tab-general");
    EXPECT_EQ(general->text(), QStringLiteral("Allgemein"));
    // The tab that was open before the language change stays selected.
    EXPECT_EQ(controller->selectedTab(), SettingsTab::language);
    EXPECT_EQ(control<QComboBox>("language")->currentText(), QStringLiteral("Deutsch"));
}

TEST_F(SettingsWindowTest, DarkAppearanceAppliesToTheApplicationAtOnce) {
    open(SettingsTab::theme);
    choose("appearance", "Dark");
    settle();
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 128);
    EXPECT_LT(controller->window().palette().color(QPalette::Window).lightness(), 128);
    choose("appearance", "Light");
    EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 128);
    // Restores following the system, since the palette is application-wide.
    choose("appearance", "Follow System");
}

// Position 7 selects the about tab. -1, 8 and 100 leave both the selection and the checked tab
// button unchanged.
TEST_F(SettingsWindowTest, TabsAreChosenByPositionAndOtherNumbersAreIgnored) {
    open(SettingsTab::general);
    controller->selectTab(7);
    EXPECT_EQ(controller->selectedTab(), SettingsTab::about);
    EXPECT_NE(page().findChild<QPushButton*>("about-feedback"), nullptr);
    for (int position : {-1, 8, 100})
        controller->selectTab(position);
    EXPECT_EQ(controller->selectedTab(), SettingsTab::about);
    EXPECT_TRUE(controller->window().findChild<QToolButton*>("tab-about")->isChecked());
    EXPECT_FALSE(controller->window().findChild<QToolButton*>("tab-general")->isChecked());
}

// A missing capability shows its gap text and an enabled button; a granted one shows a disabled
// button. Asking while still missing gives one alert. After the grant, asking reads the new state
// and the tab updates. A change made without telling the tab shows when the tab is built again.
TEST_F(SettingsWindowTest, PermissionsTabSaysWhatIsMissingAndExplainsInsteadOfPrompting) {
    auto gaps = [&] {
        QStringList texts;
        for (const QLabel* label : page().findChildren<QLabel*>(QStringLiteral("permission-gap")))
            texts << label->text();
        return texts;
    };
    desktop.refuseScreenCapture({MissingCapability::xExtension, "Composite"});
    open(SettingsTab::permissions);
    ASSERT_NE(control<QPushButton>("permission-capture"), nullptr);
    EXPECT_TRUE(control<QPushButton>("permission-capture")->isEnabled());
    EXPECT_FALSE(control<QPushButton>("permission-accessibility")->isEnabled()) << "granted";
    EXPECT_EQ(gaps(), QStringList{QStringLiteral("The X server doesn’t offer the Composite "
                                                 "extension, so window contents can’t be "
                                                 "captured.")});

    // Still missing: asking again explains what the desktop lacks; nothing else opens.
    control<QPushButton>("permission-capture")->click();
    settle();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_FALSE(alerts[0].message.isEmpty());

    // Once the desktop offers it, asking again reads the new answer and the tab follows.
    desktop.grantScreenCapture();
    control<QPushButton>("permission-capture")->click();
    settle();
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_FALSE(control<QPushButton>("permission-capture")->isEnabled());
    EXPECT_TRUE(gaps().isEmpty());

    // A change the tab has not been told of shows when it is opened again.
    desktop.refuseAccessibility({MissingCapability::windowManager, ""});
    // Switching away and back rebuilds the permissions tab from the desktop's current answers.
    open(SettingsTab::general);
    open(SettingsTab::permissions);
    EXPECT_TRUE(control<QPushButton>("permission-accessibility")->isEnabled());
    EXPECT_EQ(gaps().size(), 1);
}

// The opacity row's detail mentions the missing compositor only when the availability report says
// none is running, and it is read again when the tab is opened.
TEST_F(SettingsWindowTest, WithoutACompositorTheOpacityRowSaysItHasNoEffect) {
    auto detail = [&] {
        return page().findChild<QWidget*>("row-opacity")->findChild<QLabel*>("detail")->text();
    };
    open(SettingsTab::general);
    EXPECT_FALSE(detail().contains(QStringLiteral("compositing")));
    AvailabilityReport report = desktop.availability();
    report.compositingManager = false;
    desktop.setAvailability(report);
    open(SettingsTab::general);
    EXPECT_TRUE(detail().contains(QStringLiteral("No compositing manager is running")));
}

} // namespace
} // namespace quillet
