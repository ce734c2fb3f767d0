// WindowCoverage on X11, from the stacking order the server keeps. VisibilityNotify cannot
// be used: under a compositing manager every redirected window stays "unobscured" and the
// server sends none (measured with xcompmgr). Instead a connection of our own listens to
// the root's SubstructureNotify (every top-level window that maps, unmaps, moves, resizes
// or is restacked) and, after each batch of such events, compares the watched window's
// top-level frame with the viewable windows stacked above it. InputOnly windows show
// nothing and do not cover; the compositing manager's overlay window is never among the
// root's children.
//
// One check costs a QueryTree of the root, the climb from the watched window to its frame,
// and the attributes and geometry of the frame and the windows above it, pipelined.
#pragma once

#include "core/common/Result.h"
#include "platform/WindowCoverage.h"
#include "platform/x11/XConnection.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

class QSocketNotifier;

namespace quillet {

class X11WindowCoverage final : public WindowCoverage {
public:
    // Needs the Qt event loop (a QCoreApplication) to hear changes. Fails with unavailable
    // when no X server answers.
    static Result<std::unique_ptr<X11WindowCoverage>> create(const std::string& displayName);
    X11WindowCoverage(const X11WindowCoverage&) = delete;
    X11WindowCoverage& operator=(const X11WindowCoverage&) = delete;
    ~X11WindowCoverage() override;

    std::unique_ptr<Subscription> watch(WindowId window,
                                        std::function<void(bool)> changed) override;

private:
    struct Watch {
        WindowId window = 0;
        std::function<void(bool)> changed = {};
        bool covered = false;
    };
    struct Watches {
        std::uint64_t nextId = 1;
        std::map<std::uint64_t, Watch> entries;
    };
    class Handle;

    explicit X11WindowCoverage(std::shared_ptr<XConnection> connection);
    void processEvents();
    // Checks every watched window once, from the event loop, however often it is asked.
    void scheduleCheck();
    void check();
    // Whether `window` is covered now, given the root's children from bottom to top.
    bool isCovered(xcb_window_t window, std::span<const xcb_window_t> children);
    // The root's child that holds `window`, or nothing once it is gone.
    xcb_window_t topLevelOf(xcb_window_t window);
    void listenToRoot(bool listen);

    std::shared_ptr<XConnection> connection;
    std::shared_ptr<Watches> watches;
    std::unique_ptr<QSocketNotifier> notifier;
    bool listening = false;
    bool checkPending = false;
};

} // namespace quillet
