/*
 * Builds the application's quit, settings and edit actions as parentless QActions that MainMenu
 * owns and rebuilds in the current language on each configure. Quit and settings call the
 * functions given to the constructor; the edit actions invoke a slot by name on whichever widget
 * has focus. The shortcuts are window-scoped, so an action fires only once a window has added it.
 */
#include "app/shell/MainMenu.h"

#include "app/localization/L10n.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QWidget>

#include <utility>

namespace quillet {

namespace {

// Sends an edit command to the text field that has focus in one of our own windows.
void sendToFocusedField(const char* slot) {
    // With no focused widget nothing happens; invokeMethod on a widget without that slot returns
    // false and calls nothing.
    if (QWidget* focused = QApplication::focusWidget())
        QMetaObject::invokeMethod(focused, slot);
}

} // namespace

MainMenu::MainMenu(std::function<void()> quit, std::function<void()> showSettings, QObject* parent)
    : QObject(parent), quit(std::move(quit)), showSettings(std::move(showSettings)) {}

MainMenu::~MainMenu() {
    qDeleteAll(items);
}

void MainMenu::configure() {
    // The actions have no QObject parent, so the menu deletes them itself, here before rebuilding
    // and again in the destructor.
    qDeleteAll(items);
    items.clear();
    auto add = [this](const LocalizedMessage& title, QKeySequence keys, auto handler) {
        auto* action = new QAction(L10n::text(title));
        action->setShortcut(keys);
        // The key fires only while the window the action was added to is active.
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, handler);
        items.append(action);
    };
    add(message("退出 Quillet"), QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { quit(); });
    // An empty settings function leaves the action out entirely rather than adding one that does
    // nothing.
    if (showSettings)
        add(message("设置…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), [this] { showSettings(); });
    add(message("撤销"), QKeySequence::Undo, [] { sendToFocusedField("undo"); });
    add(message("重做"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
        [] { sendToFocusedField("redo"); });
    add(message("剪切"), QKeySequence::Cut, [] { sendToFocusedField("cut"); });
    add(message("复制"), QKeySequence::Copy, [] { sendToFocusedField("copy"); });
    add(message("粘贴"), QKeySequence::Paste, [] { sendToFocusedField("paste"); });
    add(message("全选"), QKeySequence::SelectAll, [] { sendToFocusedField("selectAll"); });
}

} // namespace quillet
