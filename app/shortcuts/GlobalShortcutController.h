// Makes the shortcut bindings work while another application is in front. Bindings with a
// main key become hot keys (ids 1-9 in command order); modifiers alone (temporary hide only)
// and Escape (dismiss previews) are seen by the key monitor, which takes no grab. Every
// recognised shortcut is handed to `onAction` on the main thread, never while a shortcut is
// being recorded: then every hot key is let go, so the recorder sees every combination, and
// taken again when recording ends. Bindings are registered again on every change.
//
// Temporary hide is reported held and released strictly in turn, starting with held, however
// many ways (hot key, key monitor, auto-repeat) the same press arrives.
//
// Main thread only.
#pragma once

#include "core/notifications/NotificationCenter.h"
#include "core/shortcuts/GlobalShortcutAction.h"
#include "core/shortcuts/ShortcutBinding.h"
#include "core/shortcuts/ShortcutCommand.h"
#include "core/shortcuts/ShortcutStatus.h"
#include "platform/HotKeys.h"
#include "platform/KeyMonitor.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace quillet {

class GlobalShortcutController {
public:
    using ActionHandler = std::function<void(const GlobalShortcutAction&)>;
    // Receives whole log lines, each starting with "quillet: ".
    using Logger = std::function<void(const std::string& line)>;

    // Either service may be missing (null): its shortcuts then report unavailable. A null
    // logger writes to standard error.
    GlobalShortcutController(HotKeys* hotKeys, KeyMonitor* keyMonitor, ActionHandler onAction,
                             NotificationCenter& center = NotificationCenter::defaultCenter(),
                             Logger log = {});
    GlobalShortcutController(const GlobalShortcutController&) = delete;
    GlobalShortcutController& operator=(const GlobalShortcutController&) = delete;
    ~GlobalShortcutController();

    // Does nothing when started.
    void start();
    // Lets go of every hot key and the key monitor and forgets a held temporary hide without
    // reporting its release; start() may follow.
    void stop();
    bool isStarted() const { return started; }

    // notSet for every command while stopped; while recording, what it was before.
    ShortcutStatus status(ShortcutCommand command) const { return statuses[indexOf(command)]; }

private:
    void registerHotKeys();
    void recordingChanged();
    void updateStatuses();
    ShortcutStatus statusOf(ShortcutCommand command, const std::optional<ShortcutBinding>& binding);
    void handleHotKey(HotKeyId id, bool pressed);
    void handle(const KeyEvent& event);
    void deliverTemporaryHide(bool held);
    void logOnce(const std::string& line);

    HotKeys* hotKeys;
    KeyMonitor* keyMonitor;
    ActionHandler onAction;
    NotificationCenter& center;
    Logger log;

    bool started = false;
    std::unique_ptr<Subscription> monitor;
    NotificationCenter::Observation preferencesObserver;
    NotificationCenter::Observation recordingObserver;
    // The temporary-hide shortcut is held: the last temporaryHide value delivered.
    bool functionKeyDown = false;
    std::array<ShortcutStatus, allShortcutCommands.size()> statuses{};
    // For a command whose keys an earlier one has: that one.
    std::array<std::optional<ShortcutCommand>, allShortcutCommands.size()> keysTakenBy{};
    std::set<std::string> logged;
};

} // namespace quillet
