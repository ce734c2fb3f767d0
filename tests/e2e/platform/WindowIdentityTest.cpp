// What real clients say about themselves (the identity a remembered pin finds its window by),
// and the notices of the window list changing, against a real window manager.
#include "platform/x11/X11WindowListEvents.h"
#include "platform/x11/X11WindowServer.h"
#include "platform/x11/XConnection.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;

class WindowIdentityTest : public ::testing::Test {
protected:
    // Asserts end SetUp at the first failure, so no test body runs without an X display. The
    // QCoreApplication is made before the window-list events and the server, so that
    // processEvents() in settle() and quietFor() has an application to run for any notices they
    // deliver.
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
        app = std::make_unique<QCoreApplication>(argc, argv);
        auto opened = XConnection::open();
        ASSERT_TRUE(opened) << opened.error().description;
        auto events = X11WindowListEvents::create({});
        ASSERT_TRUE(events) << events.error().description;
        // The server gets its own connection and takes the event source by move, so the fixture
        // keeps no separate handle to the events object.
        server = std::make_unique<X11WindowServer>(*opened, std::move(*events));
    }

    // Replaces the property with 8-bit UTF8_STRING data whose length is the byte count, so a
    // multi-byte title such as "報告" counts its encoded bytes. The round trip makes sure the server
    // has applied the change before the test reads the property back or waits for a notice.
    void setUtf8Property(xcb_window_t window, const std::string& property,
                         const std::string& value) {
        xcb_change_property(display.connection(), XCB_PROP_MODE_REPLACE, window,
                            display.atom(property), display.atom("UTF8_STRING"), 8,
                            std::uint32_t(value.size()), value.data());
        display.roundTrip();
    }

    // Asks for one id and takes the first entry, which relies on windowIdentities() returning one
    // entry per id in the order asked. The first test checks that with three ids.
    std::optional<WindowIdentity> identityOf(xcb_window_t window) {
        const std::vector<WindowId> ids = {window};
        return server->windowIdentities(ids).front();
    }

    // Runs the event loop until `condition` holds or two seconds pass.
    bool settle(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents();
            // The condition is tested only after pumping events, so notices queued since the last
            // pass are counted first. The method returns true on the first pass that sees the
            // condition, and false once the two seconds run out.
            if (condition())
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    // Runs the event loop for `time`.
    void quietFor(std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        // Unlike settle(), this never stops early. The tests use it to let late or extra notices
        // arrive before they take a count as a baseline.
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(5ms);
        }
    }

    XTestDisplay display;
    // QCoreApplication keeps references to argc and argv, so both must outlive `app`. Declaring
    // them before `app` makes them destroyed after it. The name is a writable char array because
    // argv needs non-const char pointers.
    int argc = 1;
    char name[8] = "quillet";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    // Members are destroyed in reverse order: the server goes first, then the application, then
    // the display.
    std::unique_ptr<X11WindowServer> server;
};

TEST_F(WindowIdentityTest, ReadsWhatRealClientsSayAboutThemselves) {
    // xterm's -name and -class become the WM_CLASS instance and class, and -T sets WM_NAME.
    auto xterm = TestProcess::start({"xterm", "-class", "QuilletTerm", "-name", "notes", "-T",
                                     "notes.txt - vi", "-geometry", "60x10+40+40"},
                                    false);
    std::optional<xcb_window_t> terminal;
    WindowQuery byPid;
    byPid.pid = xterm.pid();
    // Polls until a window owned by the xterm's pid is found and viewable, so identities are read
    // only once xterm has mapped. `terminal` keeps the value found on the last poll.
    ASSERT_TRUE(display.waitUntil([&] {
        terminal = display.findWindow(byPid);
        return terminal && display.isViewable(*terminal);
    }));
    // The non-ASCII title checks that a UTF-8 title is read back intact.
    auto client = TestClient::start(
        display, {"--class", "Editor", "--instance", "editor", "--title", "報告 — Editor"});
    // What a GTK application and a browser window add.
    setUtf8Property(client.window(), "_GTK_APPLICATION_ID", "org.example.Editor");
    display.setStringProperty(client.window(), "WM_WINDOW_ROLE", "main-window");
    // One round trip flushes both property changes before they are read.
    display.roundTrip();

    // A window that existed and is gone.
    const xcb_window_t gone = xcb_generate_id(display.connection());
    // An InputOnly 1x1 window is created and destroyed straight away, so `gone` was once a real id
    // but now names nothing. The round trip makes sure the destroy has been processed before the
    // query.
    xcb_create_window(display.connection(), XCB_COPY_FROM_PARENT, gone, display.root(), 0, 0, 1, 1,
                      0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_destroy_window(display.connection(), gone);
    display.roundTrip();

    // The vanished id sits between two live ones, so the check shows that results stay aligned by
    // position, with nullopt in the vanished window's slot.
    const std::vector<WindowId> ids = {*terminal, gone, client.window()};
    const auto identities = server->windowIdentities(ids);
    ASSERT_EQ(identities.size(), 3u);
    // desktopFileId and role stay unset because xterm publishes neither.
    EXPECT_EQ(identities[0],
              (WindowIdentity{
                  .instanceName = "notes", .className = "QuilletTerm", .title = "notes.txt - vi"}))
        << "xterm: WM_CLASS from -name and -class, the title from WM_NAME";
    EXPECT_EQ(identities[1], std::nullopt);
    // The GTK application id becomes desktopFileId, and WM_WINDOW_ROLE becomes role.
    EXPECT_EQ(identities[2], (WindowIdentity{.desktopFileId = "org.example.Editor",
                                             .instanceName = "editor",
                                             .className = "Editor",
                                             .role = "main-window",
                                             .title = "報告 — Editor"}));

    // A KDE application names its desktop file in a property of its own.
    xcb_delete_property(display.connection(), client.window(), display.atom("_GTK_APPLICATION_ID"));
    // The GTK property was deleted just before, and this setter's round trip flushes the delete
    // along with it. After that, desktopFileId can only come from the KDE property.
    setUtf8Property(client.window(), "_KDE_NET_WM_DESKTOP_FILE", "org.kde.editor");
    EXPECT_EQ(identityOf(client.window())->desktopFileId, "org.kde.editor");
}

TEST_F(WindowIdentityTest, NoticesWindowsThatComeGoAndRetitle) {
    int notices = 0;
    auto subscription = server->observeWindowListChanges([&] { ++notices; });
    ASSERT_TRUE(subscription) << subscription.error().description;

    auto first = TestClient::start(display, {"--title", "first", "--pos", "40,40"});
    ASSERT_TRUE(settle([&] { return notices >= 1; })) << "a client that maps is heard";
    // Waiting quietly after the first notice lets any further notices from the same map arrive, so
    // `afterMap` is a stable baseline.
    quietFor(200ms);
    const int afterMap = notices;

    auto second = TestClient::start(display, {"--title", "second", "--pos", "400,40"});
    ASSERT_TRUE(settle([&] { return notices > afterMap; }));
    quietFor(200ms);
    int before = notices;

    // Raising a window reorders the list but changes who is in it: no notice. Neither does a
    // property that says nothing about who the window is.
    ASSERT_EQ(runCommand({"xdotool", "windowactivate", "--sync", std::to_string(first.window())})
                  .exitCode,
              0);
    // A property unrelated to identity. The round trip plus 300 ms gives any notice it might cause
    // time to arrive before the count is compared.
    display.setStringProperty(first.window(), "_QUILLET_TEST_NOTE", "unrelated");
    display.roundTrip();
    quietFor(300ms);
    EXPECT_EQ(notices, before);

    // Five new titles at once make one notice.
    for (int i = 0; i < 5; ++i)
        setUtf8Property(second.window(), "_NET_WM_NAME", "draft " + std::to_string(i) + " — App");
    ASSERT_TRUE(settle([&] { return notices > before; })) << "a new title is heard";
    quietFor(300ms);
    EXPECT_EQ(notices, before + 1);
    // The identity read afterwards shows the last title written, "draft 4 — App".
    EXPECT_EQ(identityOf(second.window())->title, "draft 4 — App");

    before = notices;
    // Stopping the client's process takes its window away, which must produce a notice.
    first.processHandle().stop();
    ASSERT_TRUE(settle([&] { return notices > before; })) << "a client that goes is heard";

    subscription->reset();
    before = notices;
    // With the subscription reset, the second client going away must not reach the counter.
    second.processHandle().stop();
    quietFor(300ms);
    EXPECT_EQ(notices, before) << "an ended subscription hears nothing";

    // With nobody listening nothing is followed; a new observer starts from the list as it is.
    auto third = TestClient::start(display, {"--title", "third", "--pos", "40,300"});
    quietFor(200ms);
    int later = 0;
    // The new observer starts from the list as it stands, which already includes the third window.
    // So the 200 ms that follow must bring no notice, yet a later retitle of that window is heard.
    auto again = server->observeWindowListChanges([&] { ++later; });
    ASSERT_TRUE(again) << again.error().description;
    quietFor(200ms);
    EXPECT_EQ(later, 0) << "a window that came while nobody listened is no change";
    setUtf8Property(third.window(), "_NET_WM_NAME", "third, retitled");
    ASSERT_TRUE(settle([&] { return later >= 1; })) << "a window listed at the start is followed";
    before = later;
    // A window mapped after the observer started is also heard.
    auto fourth = TestClient::start(display, {"--title", "fourth", "--pos", "400,300"});
    ASSERT_TRUE(settle([&] { return later > before; })) << "and new windows are heard";
}

} // namespace
} // namespace quillet::e2e
