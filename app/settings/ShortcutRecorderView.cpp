/*
 * Shows one command's shortcut as a row of key caps and records a new one. A click, Space or
 * Return starts a session. The global ShortcutRecordingState holds the recording flag and a cancel
 * callback, so starting here ends any other view's recording. While recording, every key event
 * goes to the session. Each RecordingStep it returns is handled by apply: refusals show a message,
 * and storing or cancelling ends the session. refresh rebuilds the caps from ShortcutPreferences,
 * or shows the current message in their place.
 */
#include "app/settings/ShortcutRecorderView.h"

#include "app/localization/L10n.h"
#include "app/settings/SettingsControls.h"
#include "core/shortcuts/KeyModifiers.h"
#include "core/shortcuts/ShortcutPreferences.h"
#include "core/shortcuts/ShortcutRecordingState.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <string>

namespace quillet {

namespace {

// Alt counts as option and Meta as command; each held modifier adds one flag.
ModifierFlags modifierFlags(Qt::KeyboardModifiers modifiers) {
    ModifierFlags flags = 0;
    if (modifiers & Qt::ControlModifier)
        flags |= modifier::control;
    if (modifiers & Qt::AltModifier)
        flags |= modifier::option;
    if (modifiers & Qt::ShiftModifier)
        flags |= modifier::shift;
    // Super is Qt's Meta on X11.
    if (modifiers & Qt::MetaModifier)
        flags |= modifier::command;
    return flags;
}

// The modifier a modifier key stands for; 0 for any other key.
ModifierFlags modifierOfKey(int key) {
    switch (key) {
    case Qt::Key_Control:
        return modifier::control;
    case Qt::Key_Alt:
        return modifier::option;
    case Qt::Key_Shift:
        return modifier::shift;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return modifier::command;
    default:
        return 0;
    }
}

// The key's name as shortcuts are written (ShortcutKeyText.h), whatever Shift made of it on
// a US layout; empty for a key that has none.
std::string keyName(int key) {
    // Letters come out in lower case; Key_C gives "c". Key_F5 gives "f" + (4 + 1), that is "f5".
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return std::string(1, static_cast<char>('a' + (key - Qt::Key_A)));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return std::string(1, static_cast<char>('0' + (key - Qt::Key_0)));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F20)
        return "f" + std::to_string(key - Qt::Key_F1 + 1);
    switch (key) {
    case Qt::Key_Space:
        return "space";
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return "tab";
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return "return";
    case Qt::Key_Backspace:
        return "backspace";
    case Qt::Key_Delete:
        return "delete";
    case Qt::Key_Escape:
        return "escape";
    case Qt::Key_Left:
        return "left";
    case Qt::Key_Right:
        return "right";
    case Qt::Key_Up:
        return "up";
    case Qt::Key_Down:
        return "down";
    case Qt::Key_Home:
        return "home";
    case Qt::Key_End:
        return "end";
    case Qt::Key_PageUp:
        return "pageup";
    case Qt::Key_PageDown:
        return "pagedown";
    case Qt::Key_Minus:
    // Shifted symbols give their unshifted key's name: Key_Plus gives "equal" and Key_At gives
    // "2".
    case Qt::Key_Underscore:
        return "minus";
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return "equal";
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return "bracketleft";
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return "bracketright";
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return "backslash";
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return "semicolon";
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return "apostrophe";
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return "comma";
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return "period";
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return "slash";
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return "grave";
    // Shifted digits of a US layout.
    case Qt::Key_Exclam:
        return "1";
    case Qt::Key_At:
        return "2";
    case Qt::Key_NumberSign:
        return "3";
    case Qt::Key_Dollar:
        return "4";
    case Qt::Key_Percent:
        return "5";
    case Qt::Key_AsciiCircum:
        return "6";
    case Qt::Key_Ampersand:
        return "7";
    case Qt::Key_Asterisk:
        return "8";
    case Qt::Key_ParenLeft:
        return "9";
    case Qt::Key_ParenRight:
        return "0";
    default:
        return {};
    }
}

// Message caps wrap and grow in height within the control's width. Key caps have a fixed height
// and a width of 10 per character plus 12, at least 24. So "a" is 24 wide and "space" is 62.
QLabel* makeCap(const QString& text, bool isMessage) {
    auto* cap = new QLabel(text);
    cap->setObjectName(QStringLiteral("keycap"));
    cap->setAlignment(Qt::AlignCenter);
    QFont font = cap->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    cap->setFont(font);
    if (isMessage) {
        // A message may be longer than the box is wide (and longer still in German): it
        // wraps, and the box grows, rather than being cut.
        cap->setWordWrap(true);
        cap->setMinimumHeight(23);
        cap->setMaximumWidth(SettingsLayout::controlWidth - 10);
    } else {
        cap->setFixedHeight(23);
        cap->setMinimumWidth(std::max(10 * static_cast<int>(text.size()) + 12, 24));
    }
    // %1 adds the highlight text colour for a message and nothing for a key.
    cap->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid palette(mid); border-radius: 5px;"
                       " background: palette(button); padding: 0 5px; %1 }")
            .arg(isMessage ? QStringLiteral("color: palette(highlight);") : QString()));
    return cap;
}

} // namespace

// StrongFocus lets Tab reach the view so Space or Return can start a recording.
// WA_StyledBackground makes the stylesheet's border and background paint on this plain QWidget
// subclass. refresh at the end builds the first caps.
ShortcutRecorderView::ShortcutRecorderView(ShortcutCommand command, const QString& title,
                                           QWidget* parent)
    : QWidget(parent), edited(command) {
    setObjectName(QStringLiteral("recorder-") + QString::fromUtf8(rawValue(command).data()));
    setAccessibleName(L10n::text(message("更改%@快捷键", title.toStdString())));
    setToolTip(L10n::text(message("点击录入快捷键，右键清除或恢复默认")));
    setFixedWidth(SettingsLayout::controlWidth);
    setMinimumHeight(31);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
    // Qt stylesheets write the namespace's :: as --, so the selector names this class.
    setStyleSheet(QStringLiteral("quillet--ShortcutRecorderView { border: 1px solid palette(mid);"
                                 " border-radius: 7px; background: palette(base); }"));
    keyStack = new QHBoxLayout(this);
    keyStack->setContentsMargins(5, 4, 5, 4);
    keyStack->setSpacing(6);
    refresh();
}

ShortcutRecorderView::~ShortcutRecorderView() {
    // A recording view that goes away gives the shortcuts back.
    if (session) {
        session.reset();
        ShortcutRecordingState::setCancelActive({});
        ShortcutRecordingState::setRecording(false);
    }
}

// Collects the text of every label named keycap among the children, including the message cap
// while one is shown.
QStringList ShortcutRecorderView::keycaps() const {
    QStringList texts;
    for (const QLabel* cap : findChildren<QLabel*>(QStringLiteral("keycap")))
        texts << cap->text();
    return texts;
}

void ShortcutRecorderView::beginRecording() {
    // A second click during a recording starts nothing new.
    if (session)
        return;
    // A copy: running it clears the one the state holds.
    if (const std::function<void()> cancelOther = ShortcutRecordingState::cancelActive())
        cancelOther();
    session.emplace(edited);
    ShortcutRecordingState::setRecording(true);
    QPointer<ShortcutRecorderView> self(this);
    // The callback holds a QPointer, so a cancel after this view is gone does nothing.
    ShortcutRecordingState::setCancelActive([self] {
        if (self)
            self->finishRecording();
    });
    shownMessage = message("请按新快捷键");
    // Focus comes here so the keys pressed next reach this view.
    setFocus(Qt::OtherFocusReason);
    refresh();
}

void ShortcutRecorderView::finishRecording() {
    // Does nothing when not recording, so cancel callbacks, clearing and restoring may call it at
    // any time.
    if (!session)
        return;
    session.reset();
    shownMessage.reset();
    ShortcutRecordingState::setCancelActive({});
    ShortcutRecordingState::setRecording(false);
    refresh();
}

void ShortcutRecorderView::clearShortcut() {
    // The recording ends first, so the caps built after the write show the stored value and not a
    // message.
    finishRecording();
    ShortcutPreferences::clear(edited);
    refresh();
}

void ShortcutRecorderView::restoreShortcut() {
    finishRecording();
    (void)ShortcutPreferences::restore(edited);
    refresh();
}

void ShortcutRecorderView::refresh() {
    // Deletes each item with its widget; stretches have no widget, and deleting null does nothing.
    while (QLayoutItem* item = keyStack->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (shownMessage) {
        // The whole width of the box, so a long message wraps as little as it can.
        keyStack->addWidget(makeCap(L10n::text(*shownMessage), true), 1);
        return;
    }
    // The stretches on both sides centre the caps in the box. With no binding, a single
    // placeholder cap is shown.
    keyStack->addStretch(1);
    if (const auto binding = ShortcutPreferences::binding(edited)) {
        for (const std::string& cap : binding->keycaps())
            keyStack->addWidget(makeCap(QString::fromStdString(cap), false));
    } else {
        keyStack->addWidget(makeCap(L10n::text(message("未设置")), false));
    }
    keyStack->addStretch(1);
}

QMenu* ShortcutRecorderView::makeContextMenu() {
    auto* menu = new QMenu(this);
    // Each right click makes a new menu, which Qt deletes once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ShortcutRecorderView> self(this);
    connect(menu->addAction(L10n::text(message("清除快捷键"))), &QAction::triggered, this, [self] {
        if (self)
            self->clearShortcut();
    });
    connect(menu->addAction(L10n::text(message("恢复默认快捷键"))), &QAction::triggered, this,
            [self] {
                if (self)
                    self->restoreShortcut();
            });
    return menu;
}

bool ShortcutRecorderView::event(QEvent* event) {
    // ShortcutOverride is accepted so window shortcuts such as Ctrl+W do not fire. Key presses
    // skip QWidget::event, which would otherwise use Tab and Backtab to move focus.
    if (session) {
        // While recording, every key is ours: no window shortcut, and Tab moves no focus.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return QWidget::event(event);
}

void ShortcutRecorderView::mousePressEvent(QMouseEvent* event) {
    // A right click opens the menu at the pointer, even during a recording; buttons other than
    // left and right do nothing.
    if (event->button() == Qt::RightButton) {
        makeContextMenu()->popup(event->globalPosition().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton)
        beginRecording();
}

void ShortcutRecorderView::keyPressEvent(QKeyEvent* event) {
    // When idle, Space, Return and Enter start a recording as a click does, and other keys go to
    // the base handler.
    if (!session) {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
            event->key() == Qt::Key_Enter) {
            beginRecording();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    // A modifier key's own flag is added to the event's modifiers, so the key just pressed counts.
    // Its auto-repeats are dropped.
    if (const ModifierFlags own = modifierOfKey(event->key())) {
        if (!event->isAutoRepeat())
            apply(session->modifiersChanged(modifierFlags(event->modifiers()) | own));
        return;
    }
    // Any other key goes to the session with its name, which is empty for an unnamed key. The
    // modifiers, the repeat flag and the localized name of the space key go with it.
    apply(session->keyPressed(keyName(event->key()), modifierFlags(event->modifiers()),
                              event->isAutoRepeat(), L10n::text(message("空格")).toStdString()));
}

void ShortcutRecorderView::keyReleaseEvent(QKeyEvent* event) {
    if (!session) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // Removes the released modifier's flag. Releases of other keys are ignored while recording.
    if (const ModifierFlags own = modifierOfKey(event->key()); own && !event->isAutoRepeat())
        apply(session->modifiersChanged(modifierFlags(event->modifiers()) & ~own));
}

void ShortcutRecorderView::changeEvent(QEvent* event) {
    // The caps' colours follow a switch between light and dark.
    if (event->type() == QEvent::PaletteChange && keyStack)
        refresh();
    QWidget::changeEvent(event);
}

void ShortcutRecorderView::apply(const RecordingStep& step) {
    // ignored leaves the view unchanged. refused keeps the session and shows the step's message.
    // stored and cancelled end the session, which brings back the caps from preferences.
    switch (step.outcome) {
    case RecordingOutcome::ignored:
        return;
    case RecordingOutcome::refused:
        shownMessage = step.message;
        refresh();
        return;
    case RecordingOutcome::stored:
    case RecordingOutcome::cancelled:
        finishRecording();
        return;
    }
}

} // namespace quillet
