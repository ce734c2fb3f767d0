// The control of one shortcut row: the command's binding as key caps (Ctrl, Alt, Shift,
// Super, then the key). A click (or Space or Return while it has the focus) records a new
// binding from the keys pressed in this window; the global shortcuts are silenced meanwhile
// (ShortcutRecordingState), so every combination reaches us, and only one recorder records
// at a time. Refusals show in place of the caps and recording goes on; Escape, a stored
// binding, another recorder starting, closing the window or destroying the view end it. A
// right click offers clearing the binding and restoring its default. Main thread only.
#pragma once

#include "core/localization/LocalizedMessage.h"
#include "core/shortcuts/ShortcutCommand.h"
#include "core/shortcuts/ShortcutRecorderSession.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QKeyEvent;
class QMenu;

namespace quillet {

class ShortcutRecorderView final : public QWidget {
    Q_OBJECT
public:
    // `title`: the command's name for the accessible description.
    ShortcutRecorderView(ShortcutCommand command, const QString& title, QWidget* parent = nullptr);
    ~ShortcutRecorderView() override;

    ShortcutCommand command() const { return edited; }
    bool isRecording() const { return session.has_value(); }
    // The texts of the caps shown now.
    QStringList keycaps() const;

    void beginRecording();
    // Ends a recording without storing anything; nothing happens when none runs.
    void finishRecording();
    void clearShortcut();
    void restoreShortcut();
    void refresh();

    // The right-click menu, made anew each time it is asked for (for tests: its actions).
    QMenu* makeContextMenu();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void apply(const RecordingStep& step);

    ShortcutCommand edited;
    QHBoxLayout* keyStack = nullptr;
    std::optional<ShortcutRecorderSession> session;
    std::optional<LocalizedMessage> shownMessage;
};

} // namespace quillet
