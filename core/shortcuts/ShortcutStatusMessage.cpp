/*
 * Gives each shortcut status its user-facing text, one per case.
 */
#include "core/shortcuts/ShortcutStatusMessage.h"

namespace quillet {

LocalizedMessage shortcutStatusMessage(ShortcutStatus status) {
    switch (status) {
    case ShortcutStatus::active:
        return message("已生效");
    case ShortcutStatus::notSet:
        return message("未设置");
    case ShortcutStatus::heldByAnotherProgram:
        return message("已被其他程序占用");
    case ShortcutStatus::noKeyOnLayout:
        return message("当前键盘布局没有这个键");
    case ShortcutStatus::needsFunctionKey:
        return message("X11 无法识别 fn 键，含 fn 的快捷键不会生效。");
    case ShortcutStatus::usedByAnotherCommand:
        // The same text the recorder shows when assign refuses a duplicate.
        return message("与其他快捷键重复");
    case ShortcutStatus::modifierOnlyNotSupported:
        // The same text the recorder shows for a key pressed without Ctrl, Alt or Super.
        return message("需要组合键");
    case ShortcutStatus::unavailable:
        return message("全局快捷键不可用");
    }
    // Reached only for a value outside the enumerators, which an enum class can hold after a cast;
    // it reads as unavailable.
    return message("全局快捷键不可用");
}

} // namespace quillet
