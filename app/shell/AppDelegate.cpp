#include "app/shell/AppDelegate.h"

#include "app/localization/LanguageController.h"
#include "app/settings/SettingsWindowController.h"
#include "app/shell/Appearance.h"
#include "core/localization/LocalizedMessage.h"
#include "core/preferences/PreferenceNotifications.h"
#include "core/preferences/VindlePreferences.h"
#include "platform/Platform.h"
#include "platform/linux/AppEnvironment.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace quillet {

namespace {

// Asked at each use: the availability report is made again whenever a compositing manager
// starts or stops, so the overlays follow it.
std::function<bool()> compositorRunning(const Platform& platform) {
    return [&platform] {
        return platform.availability && platform.availability->report().compositingManager;
    };
}

std::unique_ptr<RegionSelectionController> makeRegionSelection(Platform& platform) {
    if (!platform.screens || !platform.windowServer || !platform.overlayWindows)
        return nullptr;
    return std::make_unique<RegionSelectionController>(
        RegionSelectionServices{*platform.screens, *platform.windowServer, *platform.overlayWindows,
                                compositorRunning(platform)});
}

std::unique_ptr<CursorLocator> makeCursorLocator(Platform& platform) {
    if (!platform.screens || !platform.overlayWindows)
        return nullptr;
    return std::make_unique<CursorLocator>(
        CursorLocatorServices{*platform.screens, *platform.overlayWindows,
                              platform.motionPreference.get(), compositorRunning(platform)});
}

} // namespace

AppDelegate::AppDelegate(Platform& platform, QStringList arguments,
                         UpdateServiceSettings updateSettings, QObject* parent)
    : QObject(parent), platform(platform), arguments(std::move(arguments)),
      services(platform, *platform.screens, lookups, [this] { return registry.panelWindows(); }),
      previews(registry), regionSelectionController(makeRegionSelection(platform)),
      cursorLocatorController(makeCursorLocator(platform)),
      pins(services, registry, regionSelectionController.get()),
      pinMemoryController(platform.pinsState ? std::make_unique<PinMemoryController>(
                                                   services, registry, *platform.pinsState, lookups)
                                             : nullptr),
      arrangement(registry),
      globalActions(registry, pins, arrangement, cursorLocatorController.get(), &previews),
      globalShortcut(platform.hotKeys.get(), platform.keyMonitor.get(),
                     [this](const GlobalShortcutAction& action) { globalActions.handle(action); }),
      updates(platform, std::move(updateSettings)),
      statusMenuController(services, updates.coordinator(),
                           StatusMenuController::Actions{
                               .pin = [this](const WindowRecord& window) { pins.pin(window); },
                               .hasMiniWindows = [this] { return !registry.empty(); },
                               .closeAll = [this] { registry.closeAll(); },
                               .changePlacement = &PanelArrangement::changePlacement,
                               .cyclePlacement = &PanelArrangement::cyclePlacement,
                               .quit = &AppDelegate::quitApp,
                               .showAvailableUpdate = [this] { updates.showAvailableUpdate(); },
                               .checkForUpdates = [this] { updates.checkForUpdates(); },
                               .showSettings = [this] { showSettings(); },
                           }),
      applicationMenu(&AppDelegate::quitApp, [this] { showSettings(); }) {
    pins.coordinatePreview = [this](FloatingWindowController& controller) {
        previews.coordinatePreview(controller);
    };
    if (pinMemoryController)
        pinMemoryController->coordinatePreview = pins.coordinatePreview;
}

AppDelegate::~AppDelegate() {
    applicationWillTerminate();
    // Mini windows made without a launch (tests) go too.
    registry.closeAll();
}

void AppDelegate::applicationDidFinishLaunching() {
    if (launched)
        return;
    launched = true;

    LanguageController::shared();
    QPointer<AppDelegate> self(this);
    updateObserver = updates.coordinator().observe([self] {
        if (self)
            self->statusMenuController.refreshUpdatePrefix();
    });
    updates.startup();
    applicationMenu.configure();
    observeLanguageChanges();
    platform.analytics->start(std::string(AppEnvironment::analyticsKey()),
                              AppEnvironment::version());
    platform.analytics->send("app_started");
    applyAppearance(VindlePreferences::appearance());
    statusMenuController.configureStatusItem();
    onHoverSettingChanged(VindlePreferences::hoverTriggerEnabled());
    observeHoverSetting();
    globalShortcut.start();
    arrangement.observePlacementChanges();
    // The remembered pins come back, and from now on every change is remembered.
    if (pinMemoryController)
        pinMemoryController->start();
    statusMenuController.renderInitialMenu(message("选择窗口即可固定为小窗"));
    // After the launch has finished, as every request that arrives later. A new user gets
    // the guide, unless this start asks for the settings window.
    if (arguments.contains(QStringLiteral("--settings")))
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->showSettings();
        });
    else if (!VindlePreferences::onboardingCompleted())
        QTimer::singleShot(0, this, [self] {
            if (self && !self->terminated)
                self->showOnboarding();
        });
}

void AppDelegate::applicationWillTerminate() {
    if (!launched || terminated)
        return;
    terminated = true;
    // First, while every mini window is still open: the closing below must not be what is
    // remembered.
    if (pinMemoryController)
        pinMemoryController->saveAndStop();
    // A check still waiting for the service is dropped with its request; the menu, on its
    // way out, no longer follows the coordinator.
    updates.coordinator().removeObserver(updateObserver);
    updates.cancel();
    // Early, so the keys go back to the other programs at once and no shortcut acts on the
    // mini windows while they close.
    globalShortcut.stop();
    // Likewise the pointer and the keyboard a region selection holds; and no pin button
    // pins while the mini windows close.
    if (regionSelectionController)
        regionSelectionController->end();
    if (pinButton)
        pinButton->stop();
    hoverSettingObserver.reset();
    // A recording in progress gives the shortcuts back as the window goes.
    settings.reset();
    statusMenuController.hide();
    // Each mini window stops its capture, timers and source watch as it closes.
    registry.closeAll();
    arrangement.stopObserving();
    languageObserver.reset();
}

OnboardingWindowController& AppDelegate::onboarding() {
    if (!onboardingController)
        onboardingController = std::make_unique<OnboardingWindowController>(
            OnboardingServices{
                .permissions = platform.permissions.get(),
                .motionPreference = platform.motionPreference.get(),
                .coverage = platform.windowCoverage.get(),
            },
            [this](bool enabled) { onHoverSettingChanged(enabled); });
    return *onboardingController;
}

std::optional<GuideStatistics> AppDelegate::guideStatistics() const {
    if (!onboardingController || !onboardingController->window().isVisible())
        return std::nullopt;
    return onboardingController->statistics();
}

void AppDelegate::quitApp() {
    // Not quit(): it gives up when a window refuses to close, and mini window panels always
    // refuse (they only hide), so Quillet could not be quit while a mini window is open.
    QCoreApplication::exit(0);
}

void AppDelegate::showSettings(SettingsTab tab) {
    if (terminated)
        return;
    if (!settings)
        settings = std::make_unique<SettingsWindowController>(
            SettingsServices{
                .loginItems = platform.loginItems.get(),
                .permissions = platform.permissions.get(),
                .availability = platform.availability.get(),
                .workspace = platform.workspace.get(),
                .updates = &updates,
                .shortcutStatus =
                    [this](ShortcutCommand command) { return globalShortcut.status(command); },
                .keyEquivalents = [this] { return applicationMenu.actions(); },
                .alert = {},
                .supportEmail = std::string(AppEnvironment::supportEmail()),
            },
            [this](bool enabled) { onHoverSettingChanged(enabled); }, [this] { showOnboarding(); });
    settings->show(tab);
}

void AppDelegate::onHoverSettingChanged(bool enabled) {
    if (terminated)
        return;
    // Made on first use, when the desktop has what the button needs.
    if (!pinButton && platform.windowStack && platform.overlayWindows && platform.workspace) {
        pinButton = std::make_unique<HoverTriggerController>(
            HoverTriggerServices{
                .screens = *platform.screens,
                .windowStack = *platform.windowStack,
                .overlayWindows = *platform.overlayWindows,
                .catalog = services.catalog(),
                .permissions = platform.permissions.get(),
                .motionPreference = platform.motionPreference.get(),
                .own = {platform.workspace->ownProcessId(), WindowCatalog::ownBundleIdentifier},
                .compositorRunning = compositorRunning(platform),
            },
            [this](WindowId windowID) { pins.pinTriggeredWindow(windowID); });
    }
    if (!pinButton)
        return;
    pinButton->setEnabled(enabled);
    if (enabled)
        pinButton->start();
    else
        pinButton->stop();
}

void AppDelegate::observeHoverSetting() {
    QPointer<AppDelegate> self(this);
    hoverSettingObserver = NotificationCenter::defaultCenter().addObserver(
        PreferenceNotification::hoverTriggerEnabledDidChange, [self] {
            if (self)
                self->onHoverSettingChanged(VindlePreferences::hoverTriggerEnabled());
        });
}

void AppDelegate::observeLanguageChanges() {
    // The status menu and the mini windows follow the language by themselves.
    QPointer<AppDelegate> self(this);
    languageObserver = NotificationCenter::defaultCenter().addObserver(
        PreferenceNotification::appLanguageDidChange, [self] {
            if (self)
                self->applicationMenu.configure();
        });
}

} // namespace quillet
