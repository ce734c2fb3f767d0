// quillet_shortcut_bench: how long a global shortcut takes to reach Quillet's main loop.
//
//   quillet_shortcut_bench [--presses N]
//       on $DISPLAY, registers Super+Alt+P with the X11 hot keys, then N times: holds Super and
//       Alt through XTest, notes the time, sends the P press through XTest and waits until the
//       hot-key handler runs on this process's main loop (the thread that would act on it).
//       Prints one line of key=value pairs: presses, regrabs (keyboard changes the hot keys
//       handled meanwhile), p50_ms, p95_ms, max_ms.
//
// The part from the main loop to the action's own X requests belongs to the action and is
// not measured here.
#include "platform/x11/X11HotKeys.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "quillet_shortcut_bench: %s\n", message.c_str());
    std::exit(2);
}

// The main loop: calls posted from the hot keys' thread, run here in order.
class MainLoop {
public:
    quillet::PostToMainThread poster() {
        return [this](std::function<void()> call) {
            {
                std::lock_guard lock(mutex);
                calls.push_back(std::move(call));
            }
            ready.notify_one();
        };
    }
    // Runs posted calls until `done` holds or the time is up.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (!done()) {
            std::unique_lock lock(mutex);
            if (!ready.wait_until(lock, deadline, [&] { return !calls.empty(); }))
                return false;
            auto call = std::move(calls.front());
            calls.pop_front();
            lock.unlock();
            call();
        }
        return true;
    }

private:
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> calls;
};

xcb_keycode_t keycodeOf(xcb_connection_t* c, xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
        xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, std::uint8_t(count)), nullptr),
        &std::free);
    if (!map)
        fail("cannot read the keyboard map");
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    for (int i = 0; i < count; ++i)
        if (syms[i * map->keysyms_per_keycode] == keysym)
            return static_cast<xcb_keycode_t>(setup->min_keycode + i);
    fail("no key for keysym " + std::to_string(keysym));
}

void fake(xcb_connection_t* c, std::uint8_t type, xcb_keycode_t keycode) {
    xcb_test_fake_input(c, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * double(values.size() - 1) + 0.5);
    return values[index];
}

} // namespace

int main(int argc, char** argv) {
    int presses = 200;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--presses" && i + 1 < argc)
            presses = std::max(1, std::atoi(argv[++i]));
        else
            fail("usage: quillet_shortcut_bench [--presses N]");
    }

    MainLoop loop;
    auto hotKeys = quillet::X11HotKeys::create("", loop.poster());
    if (!hotKeys)
        fail(hotKeys.error().description);
    std::optional<Clock::time_point> handled;
    (*hotKeys)->setHandler([&](quillet::HotKeyId, bool pressed) {
        if (pressed)
            handled = Clock::now();
    });
    int regrabs = 0;
    (*hotKeys)->setRegistrationsChangedHandler([&] { ++regrabs; });
    const quillet::KeyCombination superAltP{35,
                                            quillet::modifier::command | quillet::modifier::option};
    if (auto registered = (*hotKeys)->registerHotKey(1, superAltP); !registered)
        fail(registered.error().description);

    xcb_connection_t* input = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(input))
        fail("no X display");
    const xcb_keycode_t super = keycodeOf(input, 0xffeb); // Super_L
    const xcb_keycode_t alt = keycodeOf(input, 0xffe9);   // Alt_L
    const xcb_keycode_t p = keycodeOf(input, 'p');

    std::vector<double> latencies;
    for (int i = 0; i < presses; ++i) {
        fake(input, XCB_KEY_PRESS, super);
        fake(input, XCB_KEY_PRESS, alt);
        std::free(xcb_get_input_focus_reply(input, xcb_get_input_focus(input), nullptr));
        handled.reset();
        const auto start = Clock::now();
        fake(input, XCB_KEY_PRESS, p);
        xcb_flush(input);
        if (!loop.runUntil([&] { return handled.has_value(); }, 2s))
            fail("press " + std::to_string(i + 1) + " never reached the handler");
        latencies.push_back(std::chrono::duration<double, std::milli>(*handled - start).count());
        fake(input, XCB_KEY_RELEASE, p);
        fake(input, XCB_KEY_RELEASE, alt);
        fake(input, XCB_KEY_RELEASE, super);
        std::free(xcb_get_input_focus_reply(input, xcb_get_input_focus(input), nullptr));
        // Lets the release reach the handler before the next press.
        loop.runUntil([] { return false; }, 5ms);
    }
    xcb_disconnect(input);
    std::printf("presses=%d regrabs=%d p50_ms=%.3f p95_ms=%.3f max_ms=%.3f\n", presses, regrabs,
                percentile(latencies, 0.5), percentile(latencies, 0.95),
                *std::max_element(latencies.begin(), latencies.end()));
    return 0;
}
