// The X11 window list against a real window manager: order, frames, owners, on-screen state,
// and windows that go away.
#include "platform/x11/ClientWindowReader.h"
#include "platform/x11/X11WindowServer.h"
#include "platform/x11/XConnection.h"
#include "tests/e2e/harness/CapturedStderr.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;

// Each test gets its own XConnection. The fixture keeps it in `connection` so tests can also drive
// it directly, for a ClientWindowReader, for request sequence numbers and for isAlive(). No Qt
// application is made here, because nothing in these tests pumps events.
class WindowServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
        auto opened = XConnection::open();
        ASSERT_TRUE(opened) << opened.error().description;
        connection = *opened;
        server = std::make_unique<X11WindowServer>(connection);
    }

    // A failed read becomes a non-fatal failure plus an empty list, so later lookups fail on their
    // own assertions instead of dereferencing an error.
    std::vector<WindowInfo> list(WindowListScope scope) {
        auto result = server->windowList(scope);
        EXPECT_TRUE(result) << result.error().description;
        return result ? *result : std::vector<WindowInfo>{};
    }

    // Returns a pointer into `windows`, which is valid only while that vector lives.
    static const WindowInfo* entry(const std::vector<WindowInfo>& windows, xcb_window_t id) {
        auto found = std::find_if(windows.begin(), windows.end(),
                                  [&](const WindowInfo& w) { return w.id == id; });
        return found == windows.end() ? nullptr : &*found;
    }

    static std::ptrdiff_t indexOf(const std::vector<WindowInfo>& windows, xcb_window_t id) {
        auto found = std::find_if(windows.begin(), windows.end(),
                                  [&](const WindowInfo& w) { return w.id == id; });
        // -1 marks an absent window. Otherwise the index is the window's front-to-back rank in the
        // list.
        return found == windows.end() ? -1 : found - windows.begin();
    }

    // Managed means present in the window manager's client list.
    bool isManaged(xcb_window_t id) {
        auto clients = display.clientList();
        return std::find(clients.begin(), clients.end(), id) != clients.end();
    }

    void activate(xcb_window_t window) {
        // xdotool's --sync waits until the window is active, and a non-zero exit fails the test.
        auto result = runCommand({"xdotool", "windowactivate", "--sync", std::to_string(window)});
        ASSERT_EQ(result.exitCode, 0) << "xdotool windowactivate failed";
    }

    XTestDisplay display;
    std::shared_ptr<XConnection> connection;
    // Destroyed in reverse order: the server before the connection it was built on.
    std::unique_ptr<X11WindowServer> server;
};

TEST_F(WindowServerTest, ListsWindowsFrontToBackWithFramesTitlesAndOwners) {
    auto red = TestClient::start(
        display, {"--color", "ff0000", "--size", "400x300", "--pos", "100,100", "--title", "Red"});
    auto green = TestClient::start(display, {"--color", "00ff00", "--size", "320x200", "--pos",
                                             "600,400", "--title", "Green"});

    struct Case {
        TestClient* front;
        TestClient* back;
    };
    // Each window takes a turn in front, so the order is checked both ways.
    for (auto [front, back] : {Case{&red, &green}, Case{&green, &red}}) {
        activate(front->window());
        ASSERT_TRUE(display.waitUntil([&] {
            auto stacking = display.stackingBottomToTop();
            auto f = std::find(stacking.begin(), stacking.end(), front->window());
            auto b = std::find(stacking.begin(), stacking.end(), back->window());
            // The stacking is bottom to top, so the back window's iterator must come before the
            // front one's.
            return f != stacking.end() && b != stacking.end() && b < f;
        }));

        auto windows = list(WindowListScope::onScreen);
        ASSERT_NE(indexOf(windows, front->window()), -1);
        ASSERT_NE(indexOf(windows, back->window()), -1);
        EXPECT_LT(indexOf(windows, front->window()), indexOf(windows, back->window()));

        // The whole list is the published stacking order reversed (a subsequence of it, as
        // off-screen windows and docks are left out).
        auto stacking = display.stackingBottomToTop();
        std::reverse(stacking.begin(), stacking.end());
        auto next = stacking.begin();
        // `next` only moves forward, so each listed window must occur after the previous one in
        // the reversed stacking. For example, with the stacking reversed as [A, dock, B] the list
        // [A, B] passes, but [B, A] fails because searching for A starts at B's position.
        for (const WindowInfo& w : windows) {
            next = std::find(next, stacking.end(), w.id);
            ASSERT_NE(next, stacking.end()) << "window " << w.id << " out of stacking order";
        }
    }

    struct Expected {
        TestClient* client;
        std::string title;
        Rect requestedTopLeft;
    };
    // A fresh read after the loop, with green last raised.
    auto windows = list(WindowListScope::onScreen);
    for (const auto& [client, title, requested] :
         {Expected{&red, "Red", {100, 100, 0, 0}}, Expected{&green, "Green", {600, 400, 0, 0}}}) {
        SCOPED_TRACE(title);
        const WindowInfo* info = entry(windows, client->window());
        ASSERT_NE(info, nullptr);
        // The frame is the window manager's frame window, decorations and border included.
        auto frame = display.outerFrame(client->window());
        ASSERT_TRUE(frame);
        EXPECT_EQ(info->frame, *frame);
        EXPECT_EQ(info->frame.origin(), requested.origin());
        // The frame is wider than the client size asked for, because it includes decorations and
        // border.
        EXPECT_GT(info->frame.width, title == "Red" ? 400 : 320);
        EXPECT_EQ(info->title, title);
        EXPECT_EQ(info->ownerPid, client->pid());
        EXPECT_EQ(info->ownerName, "QuilletTestClient");
        // A normal window with no opacity property is on layer 0 and fully opaque.
        EXPECT_EQ(info->layer, 0);
        EXPECT_TRUE(info->isOnScreen);
        EXPECT_DOUBLE_EQ(info->alpha, 1.0);
    }
}

TEST_F(WindowServerTest, OwningApplicationComesFromClassThenProcessName) {
    struct Case {
        std::vector<std::string> options;
        std::optional<std::string> title;
        std::optional<std::string> appName;
        std::optional<std::string> bundleIdentifier;
        bool hasPid;
    };
    // Cases, in order: a window with a class is named and identified by that class. Without a
    // class, the name falls back to the 15-byte comm name and there is no bundle identifier. With
    // neither a class nor a pid there is no owning application and ownerPid is 0. With no title,
    // the title is nullopt, unlike the empty title of the third case.
    const Case cases[] = {
        {{"--title", "Classy", "--class", "Classy", "--instance", "classy"},
         "Classy",
         "Classy",
         "Classy",
         true},
        // /proc/<pid>/comm holds the first 15 bytes of the program name.
        {{"--title", "No class", "--no-class"}, "No class", "quillet_test_cl", std::nullopt, true},
        {{"--title", "", "--no-class", "--no-pid"}, "", std::nullopt, std::nullopt, false},
        {{"--no-title"}, std::nullopt, "QuilletTestClient", "QuilletTestClient", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.value_or("(no title)"));
        auto client = TestClient::start(display, c.options);
        auto record = server->shareableWindow(client.window());
        // Both the call and the lookup must succeed, meaning the read worked and the window was
        // found.
        ASSERT_TRUE(record && *record);
        EXPECT_EQ((*record)->title, c.title);
        if (c.appName) {
            ASSERT_TRUE((*record)->owningApplication);
            EXPECT_EQ((*record)->owningApplication->name, *c.appName);
            EXPECT_EQ((*record)->owningApplication->bundleIdentifier, c.bundleIdentifier);
            EXPECT_EQ((*record)->owningApplication->pid, client.pid());
        } else {
            EXPECT_FALSE((*record)->owningApplication);
        }
        auto info = server->windowInfo(client.window());
        ASSERT_TRUE(info && *info);
        // ownerPid is 0 when the window publishes no pid, and ownerName is nullopt exactly when no
        // application name can be found.
        EXPECT_EQ((*info)->ownerPid, c.hasPid ? client.pid() : 0);
        EXPECT_EQ((*info)->ownerName, c.appName);
    }
}

TEST_F(WindowServerTest, StockXtermIsNamedFromWmNameAndWmClass) {
    auto xterm =
        TestProcess::start({"xterm", "-T", "Stock xterm", "-geometry", "60x10+40+40"}, false);
    std::optional<xcb_window_t> window;
    WindowQuery byPid;
    byPid.pid = xterm.pid();
    ASSERT_TRUE(display.waitUntil([&] {
        window = display.findWindow(byPid);
        return window && display.isViewable(*window);
    }));
    // xterm publishes no _NET_WM_NAME: the title must come from WM_NAME.
    ASSERT_FALSE(display.text(*window, "_NET_WM_NAME"));
    auto record = server->shareableWindow(*window);
    ASSERT_TRUE(record && *record);
    EXPECT_EQ((*record)->title, "Stock xterm");
    ASSERT_TRUE((*record)->owningApplication);
    // Without -class, the application name is xterm's own WM_CLASS class.
    EXPECT_EQ((*record)->owningApplication->name, "XTerm");
    EXPECT_EQ((*record)->owningApplication->pid, xterm.pid());
}

TEST_F(WindowServerTest, WindowTypesSetTheLayerAndDocksAreNotShareable) {
    struct Case {
        std::string type;
        int layer;
        bool shareable;
    };
    // Each window type maps to a layer: toolbar to 3 and dock to 20. A dock is neither shareable
    // nor in the on-screen list.
    const Case cases[] = {
        {"normal", 0, true},  {"dialog", 0, true}, {"utility", 0, true},
        {"toolbar", 3, true}, {"dock", 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto client = TestClient::start(display, {"--type", c.type, "--title", c.type});
        // The full list includes docks, so every case can read its layer from it.
        auto all = list(WindowListScope::all);
        const WindowInfo* info = entry(all, client.window());
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->layer, c.layer);
        // The false argument asks for every shareable window, not only those on screen.
        auto shareable = server->shareableWindows(false);
        ASSERT_TRUE(shareable);
        const bool listed =
            std::any_of(shareable->begin(), shareable->end(),
                        [&](const WindowRecord& r) { return r.id == client.window(); });
        EXPECT_EQ(listed, c.shareable);
        EXPECT_EQ(entry(list(WindowListScope::onScreen), client.window()) != nullptr, c.shareable);
    }
}

TEST_F(WindowServerTest, MinimisedAndOtherDesktopWindowsAreNotOnScreen) {
    struct Case {
        const char* name;
        std::function<void(xcb_window_t)> act;
        std::function<bool(xcb_window_t)> done;
        bool onScreen;
    };
    // Prepends the program name, and fails the test on a non-zero exit.
    auto xdotool = [](std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        ASSERT_EQ(runCommand(args).exitCode, 0);
    };
    // True only when the root's property holds exactly the one given value.
    auto currentDesktopIs = [&](std::uint32_t desktop) {
        return display.cardinals(display.root(), "_NET_CURRENT_DESKTOP") ==
               std::vector<std::uint32_t>{desktop};
    };
    // openbox keeps "sticky" as _NET_WM_DESKTOP = all desktops, not as a _NET_WM_STATE.
    const Case cases[] = {
        {"minimised with WM_CHANGE_STATE", [&](xcb_window_t w) { display.iconify(w); },
         [&](xcb_window_t w) {
             return display.hasWmState(w, "_NET_WM_STATE_HIDDEN") && !display.isViewable(w);
         },
         false},
        {"sent to another desktop",
         [&](xcb_window_t w) {
             xdotool({"set_desktop_for_window", std::to_string(w), "1"});
         },
         [&](xcb_window_t w) {
             // The state is checked both in the property and in the map state, so the test waits
             // until the window manager has finished acting.
             return display.cardinals(w, "_NET_WM_DESKTOP") == std::vector<std::uint32_t>{1} &&
                    !display.isViewable(w);
         },
         false},
        {"on all desktops while the user switches desktop",
         [&](xcb_window_t w) {
             xdotool({"set_desktop_for_window", std::to_string(w), "-1"});
             xdotool({"set_desktop", "1"});
         },
         [&](xcb_window_t w) {
             // xdotool's -1 reads back as 0xffffffff, the 32-bit unsigned form of -1.
             return currentDesktopIs(1) &&
                    display.cardinals(w, "_NET_WM_DESKTOP") ==
                        std::vector<std::uint32_t>{0xffffffffu} &&
                    display.isViewable(w);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts on desktop 0, because the third case leaves desktop 1 current.
        xdotool({"set_desktop", "0"});
        ASSERT_TRUE(display.waitUntil([&] { return currentDesktopIs(0); }));
        auto client = TestClient::start(display, {"--title", c.name});
        c.act(client.window());
        ASSERT_TRUE(display.waitUntil([&] { return c.done(client.window()); }));

        // Off-screen windows are left out of the on-screen list. They stay in the full list with
        // isOnScreen false, and a single lookup by id must agree.
        EXPECT_EQ(entry(list(WindowListScope::onScreen), client.window()) != nullptr, c.onScreen);
        auto all = list(WindowListScope::all);
        const WindowInfo* info = entry(all, client.window());
        ASSERT_NE(info, nullptr) << "every managed window is in the full list";
        EXPECT_EQ(info->isOnScreen, c.onScreen);

        auto single = server->windowInfo(client.window());
        ASSERT_TRUE(single && *single);
        EXPECT_EQ((*single)->isOnScreen, c.onScreen);

        auto onScreenOnly = server->shareableWindows(true);
        auto everything = server->shareableWindows(false);
        ASSERT_TRUE(onScreenOnly && everything);
        auto has = [&](const std::vector<WindowRecord>& records) {
            return std::any_of(records.begin(), records.end(),
                               [&](const WindowRecord& r) { return r.id == client.window(); });
        };
        // shareableWindows(true) drops the off-screen window, while shareableWindows(false) always
        // keeps it.
        EXPECT_EQ(has(*onScreenOnly), c.onScreen);
        EXPECT_TRUE(has(*everything));
    }
}

TEST_F(WindowServerTest, DestroyedWindowsDisappear) {
    struct Case {
        const char* name;
        bool closeByRequest;
    };
    // A window goes away either by killing the process, or by WM_DELETE_WINDOW, after which the
    // client must exit with code 0 within five seconds.
    for (const Case& c : {Case{"killed", false}, Case{"closed with WM_DELETE_WINDOW", true}}) {
        SCOPED_TRACE(c.name);
        auto client = TestClient::start(display, {"--title", c.name});
        const xcb_window_t id = client.window();
        ASSERT_NE(entry(list(WindowListScope::all), id), nullptr);

        if (c.closeByRequest) {
            display.requestClose(id);
            EXPECT_EQ(client.processHandle().waitForExit(5s), 0);
        } else {
            client.processHandle().stop();
        }
        // Waits until both the window manager and the X server have dropped the window, so the
        // queries below are not racing its removal.
        ASSERT_TRUE(display.waitUntil([&] { return !isManaged(id) && !display.exists(id); }));

        EXPECT_EQ(entry(list(WindowListScope::all), id), nullptr);
        auto info = server->windowInfo(id);
        // A missing window is a successful read that finds nothing, not an error.
        ASSERT_TRUE(info);
        EXPECT_FALSE(*info);
        auto record = server->shareableWindow(id);
        ASSERT_TRUE(record);
        EXPECT_FALSE(*record);
    }
}

TEST_F(WindowServerTest, VanishedOrUnmanagedIdsAreNotFoundSilently) {
    auto client = TestClient::start(display, {"--title", "Short-lived"});
    const xcb_window_t id = client.window();
    // The top-level ancestor differs from the client, so it is the window manager's frame: a real
    // window that is not a client.
    auto frame = display.topLevelAncestor(id);
    ASSERT_TRUE(frame);
    ASSERT_NE(*frame, id) << "the window manager reparents its clients";
    client.processHandle().stop();
    ASSERT_TRUE(display.waitUntil([&] { return !display.exists(id); }));

    // Collects whatever is written to stderr. It must stay empty, showing that the BadWindow
    // errors raise no printed output.
    CapturedStderr output;
    // The reader is asked directly too, so the destroyed window's BadWindow replies are
    // really received (the server's list check alone would never send them).
    ClientWindowReader reader(connection);
    const xcb_window_t vanished[] = {id};
    EXPECT_TRUE(reader.read(vanished).empty());
    // The three ids are the destroyed client, the root, and a window-manager frame. None of them
    // is a client window, so each must come back as not found.
    for (xcb_window_t unknown : {id, display.root(), *frame}) {
        auto info = server->windowInfo(unknown);
        ASSERT_TRUE(info);
        EXPECT_FALSE(*info) << "window " << unknown;
        auto record = server->shareableWindow(unknown);
        ASSERT_TRUE(record);
        EXPECT_FALSE(*record) << "window " << unknown;
    }
    EXPECT_EQ(output.finish(), "");
    // The connection survives the errors, and a full list can still be read.
    EXPECT_TRUE(connection->isAlive());
    EXPECT_TRUE(server->windowList(WindowListScope::all));
}

TEST_F(WindowServerTest, WindowIconIsScaledToTheSizeAsked) {
    auto client = TestClient::start(display, {"--color", "3366cc", "--title", "Icon"});
    const std::vector<WindowId> ids{client.window()};
    for (int size : {32, 16, 8}) {
        SCOPED_TRACE(size);
        const auto icons = server->windowIcons(ids, size);
        ASSERT_EQ(icons.size(), 1u);
        ASSERT_TRUE(icons[0]);
        EXPECT_EQ(icons[0]->width, size);
        EXPECT_EQ(icons[0]->height, size);
        EXPECT_EQ(icons[0]->format, PixelFormat::bgra32Premultiplied);
        // The centre pixel is fully opaque, so premultiplying leaves the client's colour 3366cc
        // unchanged.
        EXPECT_EQ(icons[0]->pixel(size / 2, size / 2), 0xff3366ccu);
    }
}

// The tray menu reads the list once and then the icons of its windows by id: that must not cost
// a window-list read per window, only one request each.
TEST_F(WindowServerTest, WindowIconsAreReadByIdWithOneRequestPerWindow) {
    auto blue = TestClient::start(display, {"--color", "3366cc", "--title", "Blue"});
    auto red = TestClient::start(display, {"--color", "cc3333", "--title", "Red"});
    // 0x1 names no window and the root has no icon. Mixed in with real windows, they check that a
    // failing id keeps its slot and still costs one request.
    const std::vector<WindowId> ids{blue.window(), 0x1, red.window(), display.root()};
    // The sequence number of a harmless request counts the requests sent in between.
    auto sequence = [&] {
        const auto cookie = xcb_get_input_focus(connection->get());
        // Discarding the reply leaves nothing pending for this request, and its sequence number
        // counts every request sent before it.
        xcb_discard_reply(connection->get(), cookie.sequence);
        return cookie.sequence;
    };
    CapturedStderr output;
    const unsigned before = sequence();
    const auto icons = server->windowIcons(ids, 8);
    // The later probe is itself one request. For example, before = 100, icon requests 101 to 104,
    // and after = 105 gives 105 - 100 - 1 = 4.
    const unsigned requests = sequence() - before - 1;
    EXPECT_EQ(output.finish(), "");
    EXPECT_EQ(requests, ids.size());

    ASSERT_EQ(icons.size(), ids.size());
    ASSERT_TRUE(icons[0] && icons[2]);
    EXPECT_EQ(icons[0]->width, 8);
    EXPECT_EQ(icons[0]->pixel(4, 4), 0xff3366ccu);
    EXPECT_EQ(icons[2]->pixel(4, 4), 0xffcc3333u);
    EXPECT_FALSE(icons[1]) << "a window that does not exist has no icon";
    EXPECT_FALSE(icons[3]) << "the root has no icon";
}

} // namespace
} // namespace quillet::e2e
