// Reduce motion as the desktop publishes it over XSETTINGS: Gtk/EnableAnimations 0 asks for no
// animations (GNOME's settings daemon and xsettingsd publish it; GNOME takes it from its
// "enable animations" switch). The settings live on the window that owns _XSETTINGS_S<screen>;
// a connection of our own watches that window's property and its lifetime, and the root for the
// MANAGER message a new settings manager sends, so a change, a manager that starts late and one
// that goes away are all noticed. Without a manager or the setting, animations run.
#pragma once

#include "core/common/Result.h"
#include "platform/MotionPreference.h"
#include "platform/x11/ObserverList.h"
#include "platform/x11/XConnection.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace quillet {

class X11MotionPreference final : public MotionPreference {
public:
    // Needs the Qt event loop (a QCoreApplication) to hear changes. Fails with unavailable when
    // no X server answers.
    static Result<std::unique_ptr<X11MotionPreference>> create(const std::string& displayName);
    X11MotionPreference(const X11MotionPreference&) = delete;
    X11MotionPreference& operator=(const X11MotionPreference&) = delete;
    ~X11MotionPreference() override;

    bool shouldReduceMotion() const override { return reduce; }
    std::unique_ptr<Subscription> observeChanges(std::function<void()> onChange) override;

private:
    explicit X11MotionPreference(std::shared_ptr<XConnection> connection);
    // Finds the settings manager, watches it and reads its settings.
    void reload();
    // Reads every event waiting on the connection; reloads when one concerns the settings.
    void processEvents();
    bool concernsSettings(const xcb_generic_event_t& event) const;
    void watch(xcb_window_t window, std::uint32_t mask);

    std::shared_ptr<XConnection> connection;
    xcb_atom_t selection = XCB_ATOM_NONE;
    xcb_atom_t settingsAtom = XCB_ATOM_NONE;
    xcb_atom_t managerAtom = XCB_ATOM_NONE;
    xcb_window_t owner = XCB_NONE;
    bool reduce = false;
    ObserverList observers;
    std::unique_ptr<QSocketNotifier> notifier;
};

} // namespace quillet
