// The status icon and its menu. The window list is read anew before every opening, one query
// at a time, with each application's icon read off the main thread in the same query: a row
// per window with its owner's icon or a thumbnail, five directly and the rest under "more"; a
// click or Enter on a row pins that window. Instead of the list the menu says
// that it is being read, that reading failed, or that windows cannot be pinned here and why
// (from the platform's availability report). The
// fixed footer follows: the placement submenu, check for updates, close all, quit. While the
// update coordinator offers a release, a line announcing it heads the menu and an orange dot
// marks the icon. The menu follows the language by itself, drawing what it showed last
// again. Main thread only.
//
// Every rendering starts in beginMenu() and ends in appendFooter(): a line shown at the top of
// every rendering belongs in the former, an item of the footer in the latter.
#pragma once

#include "app/catalog/WindowCatalog.h"
#include "core/common/Result.h"
#include "core/localization/LocalizedMessage.h"
#include "core/notifications/NotificationCenter.h"
#include "platform/Identifiers.h"
#include "platform/WindowServer.h"

#include <QImage>
#include <QMenu>
#include <QObject>
#include <QPalette>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QSystemTrayIcon;

namespace quillet {

class PinServices;
class WindowMenuRowView;
class UpdateCoordinator;

class StatusMenuController : public QObject {
    Q_OBJECT

public:
    // What the menu's items do; the application controller connects them.
    struct Actions {
        std::function<void(const WindowRecord&)> pin;
        std::function<bool()> hasMiniWindows;
        std::function<void()> closeAll;
        // One of the four direction tokens.
        std::function<void(const std::string&)> changePlacement;
        std::function<void()> cyclePlacement;
        std::function<void()> quit;
        // The update line: shows the release it announces.
        std::function<void()> showAvailableUpdate;
        std::function<void()> checkForUpdates;
        std::function<void()> showSettings{};
    };

    // Object names of the update line and the separator below it.
    static constexpr const char* updatePrefixName = "update-prefix";
    static constexpr const char* updatePrefixSeparatorName = "update-prefix-separator";

    // `updates` must outlive the controller.
    StatusMenuController(PinServices& services, const UpdateCoordinator& updates, Actions actions,
                         QObject* parent = nullptr);
    ~StatusMenuController() override;

    // Puts the icon in the tray; the menu pops up on every kind of click on it.
    void configureStatusItem();
    // Closes the menu and takes the icon out of the tray.
    void hide();

    // Runs before every opening: starts reading the window list, or says why there is none.
    void menuNeedsUpdate();
    // `message` alone instead of the list, with `details` below it.
    void renderInitialMenu(const LocalizedMessage& message,
                           std::vector<LocalizedMessage> details = {});
    void renderWindowMenu(const std::vector<WindowCatalog::MenuWindow>& windows);
    void renderErrorMenu(const Error& error);
    // Follows the update coordinator: adds, updates or removes the update line in the menu,
    // open or not, retitles the check item, and marks the icon.
    void refreshUpdatePrefix();
    // `image` filled into the thumbnail size (overflow cut off) inside a rounded frame, at
    // `devicePixelRatio`; fill and frame colours from `palette`.
    static QImage menuThumbnailImage(const QImage& image, qreal devicePixelRatio,
                                     const QPalette& palette);

    bool isLoadingWindowList() const { return isLoadingWindows; }
    QMenu& menu() { return statusMenu; }
    QSystemTrayIcon& statusIcon() { return *statusItem; }

private:
    struct Notice {
        LocalizedMessage message;
        std::vector<LocalizedMessage> details;
    };
    // What the menu shows, the rows' icons included; kept so a language change can draw it
    // again without reading anything.
    using MenuContent = std::variant<Notice, std::vector<WindowCatalog::MenuWindow>, Error>;

    void popUpStatusMenu();
    // Where the menu opens (or, when it is open already, moves to after growing), beside
    // the tray icon and inside its screen.
    QPoint statusMenuPosition() const;
    void renderCurrentMenu();
    // Empties the menu (and the submenus of the last rendering) for a new rendering.
    void beginMenu(MenuContent content);
    void appendUpdatePrefix();
    // The update line and its separator, before `before` (at the end when null).
    void insertUpdatePrefix(QAction* before);
    void configureUpdateItem(QAction& item);
    // The check item's title follows the coordinator: checking or not.
    void configureCheckItem(QAction& item);
    void appendFooter();
    // Keeps an open menu beside the tray after its items changed.
    void finishMenu();
    QAction* windowMenuItem(const WindowCatalog::MenuWindow& row, QMenu& owner);
    // Asks for the row's thumbnail when thumbnails are on; the answer is dropped if the row
    // is gone by then.
    void requestThumbnail(const WindowRecord& window, WindowMenuRowView& row);
    // The mark, with the update dot painted in while a release is offered.
    void updateStatusIcon();

    PinServices& services;
    const UpdateCoordinator& updates;
    Actions actions;
    std::unique_ptr<QSystemTrayIcon> statusItem;
    QMenu statusMenu;
    std::optional<MenuContent> menuContent;
    // Submenus made by the last rendering; QMenu::clear() leaves them alive.
    std::vector<QPointer<QMenu>> renderedSubmenus;
    // A window list query for the menu is running.
    bool isLoadingWindows = false;
    QPointer<QAction> checkForUpdatesItem;
    NotificationCenter::Observation languageObserver;
};

} // namespace quillet
