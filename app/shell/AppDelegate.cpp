#include "app/shell/AppDelegate.h"

#include "app/localization/L10n.h"
#include "app/localization/LanguageController.h"
#include "app/shell/Appearance.h"
#include "core/preferences/PreferenceNotifications.h"
#include "core/preferences/VindlePreferences.h"
#include "platform/Platform.h"
#include "platform/linux/AppEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

namespace quillet {

namespace {

// Sends an edit command to the text field that has focus in one of our own windows.
void sendToFocusedField(const char* slot) {
    if (QWidget* focused = QApplication::focusWidget())
        QMetaObject::invokeMethod(focused, slot);
}

} // namespace

AppDelegate::AppDelegate(Platform& platform, QStringList arguments, QObject* parent)
    : QObject(parent), platform(platform), arguments(std::move(arguments)),
      services(platform, *platform.screens, lookups, [this] { return registry.panelWindows(); }),
      pins(services, registry), arrangement(registry), globalActions(registry, pins, arrangement),
      statusMenuController(services,
                           StatusMenuController::Actions{
                               .pin = [this](const WindowRecord& window) { pins.pin(window); },
                               .hasMiniWindows = [this] { return !registry.empty(); },
                               .closeAll = [this] { registry.closeAll(); },
                               .changePlacement = &PanelArrangement::changePlacement,
                               .cyclePlacement = &PanelArrangement::cyclePlacement,
                               .quit = [this] { quitApp(); },
                           }) {}

AppDelegate::~AppDelegate() {
    applicationWillTerminate();
    // Mini windows made without a launch (tests) go too.
    registry.closeAll();
    qDeleteAll(mainMenu);
}

void AppDelegate::applicationDidFinishLaunching() {
    if (launched)
        return;
    launched = true;

    LanguageController::shared();
    configureMainMenu();
    observeLanguageChanges();
    platform.analytics->start(std::string(AppEnvironment::analyticsKey()),
                              AppEnvironment::version());
    platform.analytics->send("app_started");
    applySavedAppearance();
    statusMenuController.configureStatusItem();
    arrangement.observePlacementChanges();
    statusMenuController.renderInitialMenu(message("选择窗口即可固定为小窗"));
}

void AppDelegate::applicationWillTerminate() {
    if (!launched || terminated)
        return;
    terminated = true;
    statusMenuController.hide();
    // Each mini window stops its capture, timers and source watch as it closes.
    registry.closeAll();
    arrangement.stopObserving();
    languageObserver.reset();
}

void AppDelegate::quitApp() {
    // Leaving the event loop runs applicationWillTerminate through aboutToQuit. Not quit():
    // it gives up when a window refuses to close, and mini window panels always refuse
    // (they only hide), so Quillet could not be quit while a mini window is open.
    QCoreApplication::exit(0);
}

void AppDelegate::configureMainMenu() {
    qDeleteAll(mainMenu);
    mainMenu.clear();
    auto add = [this](const LocalizedMessage& title, QKeySequence keys, auto handler) {
        auto* action = new QAction(L10n::text(title));
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, handler);
        mainMenu.append(action);
    };
    add(message("退出 Quillet"), QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { quitApp(); });
    add(message("撤销"), QKeySequence::Undo, [] { sendToFocusedField("undo"); });
    add(message("重做"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
        [] { sendToFocusedField("redo"); });
    add(message("剪切"), QKeySequence::Cut, [] { sendToFocusedField("cut"); });
    add(message("复制"), QKeySequence::Copy, [] { sendToFocusedField("copy"); });
    add(message("粘贴"), QKeySequence::Paste, [] { sendToFocusedField("paste"); });
    add(message("全选"), QKeySequence::SelectAll, [] { sendToFocusedField("selectAll"); });
}

void AppDelegate::applySavedAppearance() {
    applyAppearance(VindlePreferences::appearance());
}

void AppDelegate::observeLanguageChanges() {
    QPointer<AppDelegate> self(this);
    languageObserver = NotificationCenter::defaultCenter().addObserver(
        PreferenceNotification::appLanguageDidChange, [self] {
            if (self)
                self->configureMainMenu();
        });
}

} // namespace quillet
