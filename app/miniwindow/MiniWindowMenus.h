// The three pop-up menus of a mini window's toolbar: scale, frame rate and opacity. Each lists
// its choices with the current one checked, then restores the saved default or saves the
// current value as the default. Built afresh on every press.
#pragma once

#include <QMenu>

#include <functional>
#include <memory>

namespace quillet::MiniWindowMenus {

template <class Value> struct Actions {
    std::function<void(Value)> select;
    std::function<void()> restoreDefault;
    std::function<void()> saveCurrent;
};

std::unique_ptr<QMenu> scaleMenu(double panelWidth, double defaultWidth, Actions<double> actions);
std::unique_ptr<QMenu> frameRateMenu(int currentRate, int defaultRate, Actions<int> actions);
// Opacities are 0..1; the menu shows and selects whole percent.
std::unique_ptr<QMenu> opacityMenu(double currentOpacity, double defaultOpacity,
                                   Actions<double> actions);

// Opens `menu` just below `anchor`; the menu deletes itself once it closes.
void popUp(std::unique_ptr<QMenu> menu, QWidget& anchor);

} // namespace quillet::MiniWindowMenus
