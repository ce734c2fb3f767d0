/*
 * Shows the tray icon and builds its menu anew each time it opens. A click calls popUpStatusMenu,
 * which runs menuNeedsUpdate: that shows a notice, or a loading notice while the catalog is
 * queried asynchronously, and the answer redraws the menu as window rows or an error. Each
 * rendering runs beginMenu (stores the content, clears the old items and submenus, adds the update
 * line), then its own items, then appendFooter, then finishMenu to keep an open menu on screen.
 * The stored content lets a language change redraw the menu without a new query.
 * refreshUpdatePrefix patches the update line in place.
 */
#include "app/statusmenu/StatusMenuController.h"

#include "app/capture/FrameImage.h"
#include "app/localization/L10n.h"
#include "app/pinning/PinServices.h"
#include "app/statusmenu/VindleGlyph.h"
#include "app/statusmenu/WindowMenuRowView.h"
#include "core/preferences/PreferenceNotifications.h"
#include "core/preferences/VindlePreferences.h"
#include "core/updates/UpdateCoordinator.h"
#include "platform/Platform.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <utility>

namespace quillet {

namespace {

// Rows shown directly; the rest go into the "more" submenu.
constexpr std::size_t directRows = 5;
// Size asked of the catalog for each thumbnail; menuThumbnailImage then fits the answer into the
// row's own thumbnail box, so the two sizes need not match.
constexpr Size thumbnailRequestSize{96, 60};
// Edge of an application icon in points; menuNeedsUpdate turns it into pixels at the menu's ratio,
// so 30 at ratio 2 asks for 60-pixel icons.
constexpr qreal iconPoints = 30;

// The row view of an item made by windowMenuItem.
WindowMenuRowView& rowOf(QAction& item) {
    // Precondition: the action was made by windowMenuItem. Both static casts check nothing, so any
    // other action must not reach here.
    return *static_cast<WindowMenuRowView*>(static_cast<QWidgetAction&>(item).defaultWidget());
}

void addDisabledItem(QMenu& menu, const QString& title) {
    menu.addAction(title)->setEnabled(false);
}

// `at` moved so that a menu of `size` lies inside the available area of the screen there.
QPoint insideScreen(QPoint at, QSize size) {
    // Falls back to the primary screen when the point lies on none. With no screen at all, the
    // point is returned unchanged.
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return at;
    // Each coordinate is clamped to [area start, area end + 1 - menu size]. The max keeps the
    // upper bound at least the start, so an oversized menu sticks to the left or top edge.
    // Example: area 0..1919, width 300, x 1800 gives 1620.
    const QRect area = screen->availableGeometry();
    return {
        std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())),
        std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height()))};
}

} // namespace

StatusMenuController::StatusMenuController(PinServices& services, const UpdateCoordinator& updates,
                                           Actions actions, QObject* parent)
    : QObject(parent), services(services), updates(updates), actions(std::move(actions)),
      statusItem(std::make_unique<QSystemTrayIcon>()) {
    // Only a weak pointer goes into the observer, so a notification arriving after destruction
    // does nothing.
    QPointer<StatusMenuController> self(this);
    languageObserver = NotificationCenter::defaultCenter().addObserver(
        PreferenceNotification::appLanguageDidChange, [self] {
            // The menu is rebuilt whenever it opens; one that is showing now follows too.
            if (self)
                self->renderCurrentMenu();
        });
}

// Defined here, where QSystemTrayIcon is complete, because the header only forward-declares it for
// the unique_ptr.
StatusMenuController::~StatusMenuController() = default;

void StatusMenuController::configureStatusItem() {
    // Drawn before show(), with the dot already painted if a release is offered at start-up.
    updateStatusIcon();
    statusItem->setToolTip(QStringLiteral("Quillet"));
    // No context menu is handed to the tray: under a StatusNotifier host it would be exported
    // over D-Bus, which drops custom rows. Our own menu pops up on every kind of click.
    connect(statusItem.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason) { popUpStatusMenu(); });
    // Without a tray host show() does nothing visible; the icon embeds by itself when a host
    // appears later, and every action stays reachable from the command line meanwhile.
    statusItem->show();
}

void StatusMenuController::hide() {
    statusMenu.close();
    statusItem->hide();
}

void StatusMenuController::updateStatusIcon() {
    const QColor glyphColor = QApplication::palette().color(QPalette::WindowText);
    const bool updateOffered = updates.availableRelease().has_value();
    QIcon icon;
    // Drawn at 1x and 2x into one QIcon, so the tray can pick the pixmap that matches its density.
    for (qreal ratio : {1.0, 2.0}) {
        QImage image = VindleGlyph::statusImage(QSizeF(22, 22), glyphColor, ratio);
        if (updateOffered)
            VindleGlyph::paintUpdateDot(image);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    statusItem->setIcon(icon);
}

void StatusMenuController::popUpStatusMenu() {
    // Renders first, so sizeHint below measures the items that will actually show, the loading
    // notice at least.
    menuNeedsUpdate();
    statusMenu.popup(insideScreen(statusMenuPosition(), statusMenu.sizeHint()));
}

QPoint StatusMenuController::statusMenuPosition() const {
    // An invalid geometry means the host reports no position. An open menu then stays where it is;
    // otherwise the menu opens at the cursor.
    const QRect iconArea = statusItem->geometry();
    if (!iconArea.isValid())
        return statusMenu.isVisible() ? statusMenu.pos() : QCursor::pos();
    // Open away from the screen edge the tray sits on.
    const QScreen* screen = QGuiApplication::screenAt(iconArea.center());
    // The tray counts as at the bottom when the icon's centre is below the screen's centre.
    // Example: centre y 1060 on a 1080-high screen puts the menu's top at icon top minus menu
    // height. With no screen found, the menu opens below.
    const bool trayAtBottom = screen && iconArea.center().y() > screen->geometry().center().y();
    const QSize size = statusMenu.sizeHint();
    return trayAtBottom ? QPoint(iconArea.left(), iconArea.top() - size.height())
                        : QPoint(iconArea.left(), iconArea.bottom() + 1);
}

void StatusMenuController::menuNeedsUpdate() {
    // The catalog is used only when screen capture is granted. Otherwise the notice lists the
    // reasons the services give.
    WindowCatalog* catalog = services.screenCaptureGranted() ? services.catalog() : nullptr;
    if (!catalog) {
        renderInitialMenu(message("暂时无法选择窗口固定"), services.whyWindowsCannotBePinned());
        return;
    }
    // A running query is not started twice. Its answer will replace this notice when it arrives.
    if (isLoadingWindows) {
        renderInitialMenu(message("正在读取窗口…"));
        return;
    }
    isLoadingWindows = true;
    renderInitialMenu(message("正在读取窗口…"));
    // Example: 30 points at ratio 1.5 gives lround(45) = 45 pixels.
    const int iconPixels = int(std::lround(iconPoints * statusMenu.devicePixelRatioF()));
    catalog->menuWindows(iconPixels, this,
                         [this](Result<std::vector<WindowCatalog::MenuWindow>> windows) {
                             if (windows)
                                 renderWindowMenu(*windows);
                             else
                                 renderErrorMenu(windows.error());
                             // Cleared after rendering, on success and failure alike, so the next
                             // opening starts a fresh query.
                             isLoadingWindows = false;
                         });
}

void StatusMenuController::renderCurrentMenu() {
    // Nothing has been rendered yet, so there is nothing to redraw.
    if (!menuContent)
        return;
    // A copy: rendering replaces the stored content.
    const MenuContent content = *menuContent;
    // Each alternative goes back to its own renderer; the notice keeps its details.
    std::visit(
        [this]<class T>(const T& shown) {
            if constexpr (std::is_same_v<T, Notice>)
                renderInitialMenu(shown.message, shown.details);
            else if constexpr (std::is_same_v<T, Error>)
                renderErrorMenu(shown);
            else
                renderWindowMenu(shown);
        },
        content);
}

void StatusMenuController::beginMenu(MenuContent content) {
    // Stored before the items are cleared, so renderCurrentMenu can redraw exactly this content
    // later.
    menuContent = std::move(content);
    statusMenu.clear();
    for (const QPointer<QMenu>& submenu : renderedSubmenus) {
        if (!submenu)
            continue;
        // Hidden at once so an open submenu vanishes now; deleteLater defers destruction to the
        // event loop instead of deleting during this call.
        submenu->hide();
        submenu->deleteLater();
    }
    renderedSubmenus.clear();
    // Added first, so the update line stays above everything the renderer appends.
    appendUpdatePrefix();
}

void StatusMenuController::finishMenu() {
    // A closed menu needs no move; popUpStatusMenu places it when it opens.
    if (!statusMenu.isVisible())
        return;
    // Qt resizes an open menu as items come and go, but keeps its top-left corner: a menu
    // that opened above a tray at the bottom would grow off the screen.
    const QSize size = statusMenu.sizeHint();
    statusMenu.setGeometry(QRect(insideScreen(statusMenuPosition(), size), size));
}

void StatusMenuController::renderInitialMenu(const LocalizedMessage& text,
                                             std::vector<LocalizedMessage> details) {
    beginMenu(Notice{text, details});
    addDisabledItem(statusMenu, QStringLiteral("Quillet"));
    statusMenu.addSeparator();
    addDisabledItem(statusMenu, L10n::text(text));
    for (const LocalizedMessage& detail : details)
        addDisabledItem(statusMenu, L10n::text(detail));
    appendFooter();
    finishMenu();
}

void StatusMenuController::renderWindowMenu(const std::vector<WindowCatalog::MenuWindow>& windows) {
    beginMenu(windows);
    addDisabledItem(statusMenu, L10n::text(message("选择一个窗口固定")));
    statusMenu.addSeparator();
    if (windows.empty()) {
        addDisabledItem(statusMenu, L10n::text(message("没有可捕获的窗口")));
        appendFooter();
        finishMenu();
        return;
    }
    // Example: 8 windows give 5 direct rows and 3 under "more"; 3 windows give 3 direct rows and
    // no "more" item.
    const std::size_t direct = std::min(windows.size(), directRows);
    for (std::size_t i = 0; i < direct; ++i) {
        QAction* item = windowMenuItem(windows[i], statusMenu);
        statusMenu.addAction(item);
        // Only the direct rows ask for thumbnails now.
        requestThumbnail(windows[i].window, rowOf(*item));
    }
    if (windows.size() > directRows) {
        // Parented to the menu but tracked in renderedSubmenus, because clear() leaves it alive
        // and beginMenu must delete it.
        auto* more = new QMenu(&statusMenu);
        // A Qt submenu's title is the text of the item that opens it; the popup window
        // carries the submenu's own name.
        more->setWindowTitle(L10n::text(message("更多")));
        renderedSubmenus.emplace_back(more);
        for (std::size_t i = directRows; i < windows.size(); ++i)
            more->addAction(windowMenuItem(windows[i], *more));
        // Each thumbnail is a grab of a whole window: with 76 windows, asking for all of
        // them at every opening kept the capture thread and the X server busy for 2-3 s.
        // The rows under "more" ask only once that submenu opens.
        connect(
            more, &QMenu::aboutToShow, more,
            [this, more, rows = std::vector(windows.begin() + directRows, windows.end())] {
                const QList<QAction*> items = more->actions();
                // Items and rows pair by index: the submenu holds only window items, added in row
                // order. The loop stops at the shorter list.
                for (qsizetype i = 0; i < items.size() && std::size_t(i) < rows.size(); ++i)
                    requestThumbnail(rows[std::size_t(i)].window, rowOf(*items[i]));
            },
            Qt::SingleShotConnection);
        auto* moreItem = new QAction(
            L10n::text(message("更多（%@ 个窗口）", std::to_string(windows.size() - directRows))),
            &statusMenu);
        moreItem->setMenu(more);
        statusMenu.addAction(moreItem);
    }
    appendFooter();
    finishMenu();
}

void StatusMenuController::renderErrorMenu(const Error& error) {
    beginMenu(error);
    addDisabledItem(statusMenu, L10n::text(message("读取窗口失败：%@", error.description)));
    appendFooter();
    finishMenu();
}

QAction* StatusMenuController::windowMenuItem(const WindowCatalog::MenuWindow& shown,
                                              QMenu& owner) {
    const WindowRecord& window = shown.window;
    std::optional<QImage> icon;
    // A missing or null icon leaves the row without a picture until a thumbnail arrives.
    if (shown.icon && !shown.icon->isNull())
        icon = frameImage(*shown.icon);
    // The action takes the row as its default widget; the owner menu is the action's parent.
    auto* item = new QWidgetAction(&owner);
    auto* row = new WindowMenuRowView(WindowCatalog::displayName(window), std::move(icon));
    item->setDefaultWidget(row);

    QPointer<StatusMenuController> self(this);
    // The window record is copied in, so pinning still works after the stored content changes. The
    // submenus and the main menu close before pin runs.
    row->onActivate = [self, window] {
        if (!self)
            return;
        for (const QPointer<QMenu>& submenu : self->renderedSubmenus)
            if (submenu)
                submenu->close();
        self->statusMenu.close();
        self->actions.pin(window);
    };
    // The keyboard: the menu's selection highlights the row, Enter triggers its item.
    connect(&owner, &QMenu::hovered, row,
            [row, item](QAction* hovered) { row->setHighlighted(hovered == item); });
    // The row is the context object, so the connection ends when the row is destroyed.
    connect(item, &QAction::triggered, row, [row] {
        if (row->onActivate)
            row->onActivate();
    });

    return item;
}

void StatusMenuController::requestThumbnail(const WindowRecord& window, WindowMenuRowView& row) {
    WindowCatalog* catalog = services.catalog();
    // The preference is read at each request, so turning thumbnails off takes effect at the next
    // rendering.
    if (!catalog || !VindlePreferences::showMenuThumbnails())
        return;
    QPointer<WindowMenuRowView> weakRow(&row);
    // The row is the receiver: a menu rendered again meanwhile drops the answer.
    catalog->thumbnail(window, thumbnailRequestSize, &row, [weakRow](Result<PixelImage> shot) {
        // Failed, empty or late answers are dropped; the row keeps its icon.
        if (!weakRow || !shot || shot->isNull())
            return;
        weakRow->setThumbnail(menuThumbnailImage(frameImage(*shot), weakRow->devicePixelRatioF(),
                                                 weakRow->palette()));
    });
}

QImage StatusMenuController::menuThumbnailImage(const QImage& image, qreal devicePixelRatio,
                                                const QPalette& palette) {
    const QSizeF box(WindowMenuRowView::thumbnailSize);
    // Pixel size rounds up. Example: a 50-point height at ratio 1.25 gives ceil(62.5) = 63 pixels.
    QImage framed(QSize(int(std::ceil(box.width() * devicePixelRatio)),
                        int(std::ceil(box.height() * devicePixelRatio))),
                  QImage::Format_ARGB32_Premultiplied);
    framed.setDevicePixelRatio(devicePixelRatio);
    framed.fill(Qt::transparent);

    QPainter painter(&framed);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath path;
    // Inset by half a point so the 1-point frame stroke, centred on the path, lies wholly inside
    // the image.
    path.addRoundedRect(QRectF(QPointF(0, 0), box).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);

    // The clip is saved and restored so it does not cut into the frame stroked afterwards.
    painter.save();
    painter.setClipPath(path);
    painter.fillPath(path, palette.color(QPalette::Base));
    if (!image.isNull()) {
        // Fill the box and cut the overflow off, centred.
        const qreal scale = std::max(box.width() / image.width(), box.height() / image.height());
        const QSizeF drawn(image.width() * scale, image.height() * scale);
        painter.drawImage(
            QRectF(QPointF((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2),
                   drawn),
            image);
    }
    painter.restore();

    painter.setPen(QPen(palette.color(QPalette::Mid), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.end();
    return framed;
}

void StatusMenuController::appendFooter() {
    statusMenu.addSeparator();

    // Tracked like "more", so the next beginMenu deletes it.
    auto* placement = new QMenu(L10n::text(message("小窗展示方向")), &statusMenu);
    renderedSubmenus.emplace_back(placement);
    statusMenu.addMenu(placement);
    const std::string current = VindlePreferences::miniWindowPlacement();
    for (std::string_view token : VindlePreferences::placementDirections) {
        QAction* item = placement->addAction(L10n::text(token));
        item->setCheckable(true);
        // Only an exact match with the stored token is checked; an unknown stored value leaves
        // every direction unchecked.
        item->setChecked(token == current);
        connect(item, &QAction::triggered, this,
                [this, choice = std::string(token)] { actions.changePlacement(choice); });
    }
    placement->addSeparator();
    connect(placement->addAction(L10n::text(message("切换到下一方向"))), &QAction::triggered, this,
            [this] { actions.cyclePlacement(); });

    statusMenu.addSeparator();
    QAction* settings = statusMenu.addAction(L10n::text(message("设置…")));
    settings->setObjectName(QStringLiteral("settings"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // Disabled when no settings handler is connected; the lambda checks the handler again before
    // calling it.
    settings->setEnabled(static_cast<bool>(actions.showSettings));
    connect(settings, &QAction::triggered, this, [this] {
        statusMenu.close();
        if (actions.showSettings)
            actions.showSettings();
    });
    // Held in a QPointer so refreshUpdatePrefix can retitle it. The pointer goes null once clear()
    // deletes the action.
    checkForUpdatesItem = statusMenu.addAction(QString());
    configureCheckItem(*checkForUpdatesItem);
    connect(checkForUpdatesItem, &QAction::triggered, this, [this] {
        statusMenu.close();
        actions.checkForUpdates();
    });
    QAction* closeAll = statusMenu.addAction(L10n::text(message("关闭全部小窗")));
    closeAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    // Read only at rendering time; the state then stays until the next rendering.
    closeAll->setEnabled(actions.hasMiniWindows());
    connect(closeAll, &QAction::triggered, this, [this] { actions.closeAll(); });

    statusMenu.addSeparator();
    QAction* quit = statusMenu.addAction(L10n::text(message("退出 Quillet")));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, [this] { actions.quit(); });
}

void StatusMenuController::appendUpdatePrefix() {
    if (updates.availableRelease())
        insertUpdatePrefix(nullptr);
}

void StatusMenuController::insertUpdatePrefix(QAction* before) {
    auto* item = new QAction(&statusMenu);
    item->setObjectName(QString::fromLatin1(updatePrefixName));
    configureUpdateItem(*item);
    connect(item, &QAction::triggered, this, [this] { actions.showAvailableUpdate(); });
    statusMenu.insertAction(before, item);
    statusMenu.insertSeparator(before)->setObjectName(
        QString::fromLatin1(updatePrefixSeparatorName));
}

void StatusMenuController::refreshUpdatePrefix() {
    QAction* line = nullptr;
    // If several items carry the name, the last one is used.
    for (QAction* item : statusMenu.actions())
        if (item->objectName() == QLatin1String(updatePrefixName))
            line = item;
    if (!updates.availableRelease()) {
        // Iterates a copy of the list, so removing both the line and its separator while looping
        // is fine.
        for (QAction* item : statusMenu.actions()) {
            const QString name = item->objectName();
            if (name == QLatin1String(updatePrefixName) ||
                name == QLatin1String(updatePrefixSeparatorName)) {
                statusMenu.removeAction(item);
                item->deleteLater();
            }
        }
    } else if (line) {
        configureUpdateItem(*line);
    } else {
        const QList<QAction*> items = statusMenu.actions();
        // Goes above the current first item, the same place beginMenu would put it.
        insertUpdatePrefix(items.isEmpty() ? nullptr : items.first());
    }
    // The footer's check item says whether a check runs; an open menu follows too.
    if (checkForUpdatesItem)
        configureCheckItem(*checkForUpdatesItem);
    finishMenu();
    updateStatusIcon();
}

void StatusMenuController::configureUpdateItem(QAction& item) {
    const std::optional<ValidatedRelease> release = updates.availableRelease();
    if (!release) {
        item.setEnabled(false);
        return;
    }
    // The cached wording needs both a cached release and a time of the last successful check;
    // otherwise the plain wording is used.
    const std::optional<UpdateSnapshot::Time> checkedAt = updates.snapshot().lastSuccessAt;
    const QString title =
        updates.isCachedRelease() && checkedAt
            ? L10n::text(message(MessageKey::updateCachedAvailable, release->version, *checkedAt))
            : L10n::text(message(MessageKey::updateAvailable, release->version));
    item.setText(title);
    item.setToolTip(title);
    item.setEnabled(true);
    item.setIcon(QIcon(
        QPixmap::fromImage(VindleGlyph::updateBadgeImage(16, statusMenu.devicePixelRatioF()))));
    QFont font = statusMenu.font();
    font.setWeight(QFont::DemiBold);
    item.setFont(font);
}

void StatusMenuController::configureCheckItem(QAction& item) {
    const bool checking = updates.snapshot().state == UpdateState::checking;
    item.setText(L10n::text(checking ? message("正在检查更新…") : message("检查更新…")));
    item.setToolTip(L10n::text(message("检查更新…")));
}

} // namespace quillet
