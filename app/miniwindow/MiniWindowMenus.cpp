/*
 * Builds the toolbar's three pop-up menus from the choice lists in MiniWindowMenuChoices. Each
 * choice becomes a checkable action whose trigger hands that choice's value to the caller's select
 * callback. A shared footer adds a separator, a restore item whose title names the default, and an
 * item that saves the current value. Menus come back unparented; popUp hands one to Qt, which
 * deletes it once it closes.
 */
#include "app/miniwindow/MiniWindowMenus.h"

#include "app/localization/L10n.h"
#include "core/placement/MiniWindowMenuChoices.h"
#include "core/placement/MiniWindowSizing.h"

#include <QAction>

#include <string>

namespace quillet::MiniWindowMenus {

namespace {

namespace Choices = MiniWindowMenuChoices;

// The lambda copies select and the value, so it does not depend on `actions`, which is only
// borrowed; the menu is the connection's context, so the connection goes with the menu.
template <class Value>
void addChoice(QMenu& menu, const QString& title, bool checked, Value value,
               const Actions<Value>& actions) {
    QAction* item = menu.addAction(title);
    item->setCheckable(true);
    // Checked here only marks the current value; no action group is made, so triggering one item
    // does not uncheck another.
    item->setChecked(checked);
    QObject::connect(item, &QAction::triggered, &menu,
                     [select = actions.select, value] { select(value); });
}

// The caller has already filled `restoreTitle` with the default; both footer actions call the
// caller's functions directly.
template <class Value>
void addFooter(QMenu& menu, const LocalizedMessage& restoreTitle, const Actions<Value>& actions) {
    menu.addSeparator();
    QObject::connect(menu.addAction(L10n::text(restoreTitle)), &QAction::triggered, &menu,
                     actions.restoreDefault);
    QObject::connect(menu.addAction(L10n::text(message("设置当前值为默认"))), &QAction::triggered,
                     &menu, actions.saveCurrent);
}

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

} // namespace

// Each item's label is the scale's label with "×" appended. The restore title shows the default as
// a scale as well: the default width divided by MiniWindowSizing::baseWidth.
std::unique_ptr<QMenu> scaleMenu(double panelWidth, double defaultWidth, Actions<double> actions) {
    auto menu = std::make_unique<QMenu>();
    for (double scale : Choices::scales)
        addChoice(*menu, text(Choices::scaleLabel(scale)) + QStringLiteral("\u00D7"),
                  Choices::isScaleChecked(panelWidth, scale), scale, actions);
    addFooter(
        *menu,
        message("恢复默认（%@×）", Choices::scaleLabel(defaultWidth / MiniWindowSizing::baseWidth)),
        actions);
    return menu;
}

std::unique_ptr<QMenu> frameRateMenu(int currentRate, int defaultRate, Actions<int> actions) {
    auto menu = std::make_unique<QMenu>();
    for (int rate : Choices::frameRates)
        addChoice(*menu, QString::number(rate) + QStringLiteral(" fps"), rate == currentRate, rate,
                  actions);
    addFooter(*menu, message("恢复默认（%@ fps）", std::to_string(defaultRate)), actions);
    return menu;
}

std::unique_ptr<QMenu> opacityMenu(double currentOpacity, double defaultOpacity,
                                   Actions<double> actions) {
    auto menu = std::make_unique<QMenu>();
    // The menu lists whole percents but selects fractions: the 50 item passes 0.5 to select.
    for (int percent : Choices::opacityPercents)
        addChoice(*menu, QString::number(percent) + QStringLiteral("%"),
                  Choices::isOpacityChecked(currentOpacity, percent), percent / 100.0, actions);
    addFooter(*menu,
              message("恢复默认（%@%）", std::to_string(Choices::opacityPercent(defaultOpacity))),
              actions);
    return menu;
}

// Ownership leaves the unique_ptr here; WA_DeleteOnClose makes Qt free the menu when it closes.
// The menu opens 4 pixels below the anchor's bottom-left corner, in global coordinates.
void popUp(std::unique_ptr<QMenu> menu, QWidget& anchor) {
    QMenu* shown = menu.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(anchor.mapToGlobal(QPoint(0, anchor.height() + 4)));
}

} // namespace quillet::MiniWindowMenus
