// What a window says about itself that stays the same from one session to the next, where
// window and process ids are new: the application it belongs to, its role and its title.
// Every member is UTF-8 text; an empty string means the window does not set it.
#pragma once

#include <string>

namespace quillet {

struct WindowIdentity {
    // The application's desktop-file id, where the window names one (_GTK_APPLICATION_ID,
    // else _KDE_NET_WM_DESKTOP_FILE), such as "org.gnome.TextEditor".
    std::string desktopFileId = {};
    // WM_CLASS: the instance name ("xterm", or what -name set) and the class ("XTerm").
    std::string instanceName = {};
    std::string className = {};
    // WM_WINDOW_ROLE: which of an application's kinds of window this is ("browser", "pop-up").
    std::string role = {};
    std::string title = {};

    friend bool operator==(const WindowIdentity&, const WindowIdentity&) = default;
};

} // namespace quillet
