// The reduce-motion reader against a real X server, with the test acting as the desktop's
// settings manager: it owns _XSETTINGS_S0, publishes _XSETTINGS_SETTINGS on its window and
// announces itself with MANAGER, the way gsd-xsettings and xsettingsd do.
#include "platform/x11/X11MotionPreference.h"
#include "tests/e2e/harness/CapturedStderr.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;

// A little-endian _XSETTINGS_SETTINGS block of integer settings and one string.
std::vector<std::uint8_t> settingsBlock(const std::vector<std::pair<std::string, int>>& integers) {
    // The four-byte header is the byte-order byte (0, little-endian) and three pad bytes. The
    // serial and setting count come next, then each setting in turn, so every field starts on a
    // 4-byte boundary.
    std::vector<std::uint8_t> out = {0, 0, 0, 0};
    // Appends the low `width` bytes of `value`, least significant first: card(0x0102, 2) appends
    // 0x02 then 0x01.
    auto card = [&](std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i)
            out.push_back(std::uint8_t(value >> (8 * i)));
    };
    // Zero-pads after the string until the whole block is a multiple of 4. This matches the name's
    // own padding only because everything before it ends on a boundary. Example: "Net/ThemeName"
    // is 13 bytes and gets 3 zeros.
    auto padded = [&](const std::string& s) {
        out.insert(out.end(), s.begin(), s.end());
        while (out.size() % 4 != 0)
            out.push_back(0);
    };
    card(1, 4); // serial
    // The count covers the fixed theme string plus each integer setting, so
    // {{"Gtk/EnableAnimations", 0}} gives 2.
    card(std::uint32_t(integers.size() + 1), 4);
    const std::string theme = "Net/ThemeName";
    // Setting type 1 is a string, followed by one unused byte, then the 16-bit name length.
    out.push_back(1);
    out.push_back(0);
    card(std::uint32_t(theme.size()), 2);
    padded(theme);
    // The last-change serial is 0, then the string value's 32-bit length (7) and "Adwaita" padded
    // to 8 bytes.
    card(0, 4);
    card(7, 4);
    padded("Adwaita");
    for (const auto& [name, value] : integers) {
        // Setting type 0 is an integer. Its value is written as 32 bits, so a negative int is
        // stored in two's complement.
        out.push_back(0);
        out.push_back(0);
        card(std::uint32_t(name.size()), 2);
        padded(name);
        card(0, 4);
        card(std::uint32_t(value), 4);
    }
    return out;
}

// Holds the _XSETTINGS_S0 selection for as long as it lives and carries the settings property on
// its window. Destroying it destroys the window, which the server treats as the owner leaving the
// selection.
class SettingsManager {
public:
    explicit SettingsManager(XTestDisplay& display) : display(display) {
        xcb_connection_t* c = display.connection();
        window = xcb_generate_id(c);
        // A 1x1 input-only window that is never mapped. It exists only to own the selection and
        // hold the property.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, display.root(), -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // Xvfb's display has one screen, number 0.
        const xcb_atom_t selection = display.atom("_XSETTINGS_S0");
        xcb_set_selection_owner(c, window, selection, XCB_CURRENT_TIME);
        // A MANAGER client message as ICCCM lays it out: timestamp, selection atom, owner window.
        // It is sent to the root with StructureNotify so clients already watching the root hear of
        // the new owner.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = display.root();
        message.type = display.atom("MANAGER");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = selection;
        message.data.data32[2] = window;
        xcb_send_event(c, 0, display.root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        // The round trip makes the ownership and announcement reach the server before the
        // constructor returns, so a reader created afterwards finds the owner.
        display.roundTrip();
    }
    // A copy would destroy the same window twice.
    SettingsManager(const SettingsManager&) = delete;
    SettingsManager& operator=(const SettingsManager&) = delete;
    // Destroying the owner window clears the selection's owner, which is how the reader learns the
    // manager left.
    ~SettingsManager() {
        xcb_destroy_window(display.connection(), window);
        display.roundTrip();
    }

    // Each call replaces the whole property, with type equal to the property atom and 8-bit
    // format. The round trip ensures the change notification has been sent before the test starts
    // waiting.
    void publish(const std::vector<std::uint8_t>& block) {
        const xcb_atom_t settings = display.atom("_XSETTINGS_SETTINGS");
        xcb_change_property(display.connection(), XCB_PROP_MODE_REPLACE, window, settings, settings,
                            8, std::uint32_t(block.size()), block.data());
        display.roundTrip();
    }

private:
    XTestDisplay& display;
    xcb_window_t window = XCB_NONE;
};

class MotionPreferenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The QCoreApplication is created only after both checks pass. `argc` and `argv` are
        // members because Qt keeps using them for the application's lifetime; `app` is declared
        // last, so it is destroyed before them.
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
        // No other settings manager runs in the test session.
        ASSERT_EQ(selectionOwner(), XCB_NONE);
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    // Returns XCB_NONE both when nobody owns the selection and when the request fails with no
    // reply.
    xcb_window_t selectionOwner() {
        xcb_connection_t* c = display.connection();
        auto* reply = xcb_get_selection_owner_reply(
            c, xcb_get_selection_owner(c, display.atom("_XSETTINGS_S0")), nullptr);
        const xcb_window_t owner = reply ? reply->owner : xcb_window_t{XCB_NONE};
        std::free(reply);
        return owner;
    }

    // The error text is only evaluated when the expectation fails. On failure this returns null,
    // so callers stop at their ASSERT_NE.
    std::unique_ptr<X11MotionPreference> reader() {
        auto created = X11MotionPreference::create({});
        EXPECT_TRUE(created) << created.error().description;
        return created ? std::move(*created) : nullptr;
    }

    // Runs the event loop until `condition` holds or two seconds pass.
    bool settle(const std::function<bool()>& condition) {
        // Events are processed before each check, so changes already queued count on the first
        // pass; polling is every 5 ms.
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents();
            if (condition())
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    // Runs the event loop for `time`.
    void quietFor(std::chrono::milliseconds time) {
        // Used for checks that nothing happens: it always runs the full time, unlike `settle`.
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(5ms);
        }
    }

    XTestDisplay display;
    int argc = 1;
    // Seven letters plus the terminating NUL fill the 8 chars; `argv` ends with a null entry.
    char name[8] = "quillet";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
};

TEST_F(MotionPreferenceTest, FollowsASettingsManagerThatStartsChangesAndLeaves) {
    auto motion = reader();
    ASSERT_NE(motion, nullptr);
    // The reader is created before any manager exists, so it starts with no settings and reports
    // false.
    EXPECT_FALSE(motion->shouldReduceMotion()) << "no settings manager: animations run";
    int changes = 0;
    // The subscription must stay alive for the callback to be counted; it is reset later to check
    // that ending it stops calls.
    auto subscription = motion->observeChanges([&] { ++changes; });

    auto manager = std::make_unique<SettingsManager>(display);
    manager->publish(settingsBlock({{"Gtk/EnableAnimations", 0}}));
    ASSERT_TRUE(settle([&] { return motion->shouldReduceMotion(); }))
        << "a manager that starts after us is heard";
    // Exactly one notification shows the first publish was reported once, not repeated by later
    // polling.
    EXPECT_EQ(changes, 1);

    manager->publish(settingsBlock({{"Gtk/EnableAnimations", 1}}));
    ASSERT_TRUE(settle([&] { return !motion->shouldReduceMotion(); }));
    EXPECT_EQ(changes, 2);

    // Other settings changing, or the setting missing, keep the animations and say nothing.
    manager->publish(settingsBlock({{"Gtk/CursorBlinkTime", 1200}}));
    // A block without Gtk/EnableAnimations leaves the value at its default (false), so no change
    // is reported.
    quietFor(200ms);
    EXPECT_FALSE(motion->shouldReduceMotion());
    EXPECT_EQ(changes, 2);

    // The setting is found when it is the second integer, after an unrelated one.
    manager->publish(settingsBlock({{"Xft/DPI", 98304}, {"Gtk/EnableAnimations", 0}}));
    ASSERT_TRUE(settle([&] { return motion->shouldReduceMotion(); }));
    EXPECT_EQ(changes, 3);

    // Destroying the manager drops the selection; the reader returns to false and reports that as
    // the fourth change.
    manager.reset();
    ASSERT_TRUE(settle([&] { return !motion->shouldReduceMotion(); }))
        << "the manager went away: animations run again";
    EXPECT_EQ(changes, 4);

    subscription.reset();
    SettingsManager again(display);
    again.publish(settingsBlock({{"Gtk/EnableAnimations", 0}}));
    ASSERT_TRUE(settle([&] { return motion->shouldReduceMotion(); }));
    // The reader still follows the new manager (shouldReduceMotion turns true), but the reset
    // subscription adds nothing to the count.
    EXPECT_EQ(changes, 4) << "an ended subscription hears nothing";
}

TEST_F(MotionPreferenceTest, ReadsAManagerThatRunsAlready) {
    SettingsManager manager(display);
    manager.publish(settingsBlock({{"Gtk/EnableAnimations", 0}}));
    auto motion = reader();
    ASSERT_NE(motion, nullptr);
    // The value is read during creation, with no event loop run, because the manager already owns
    // the selection and has published.
    EXPECT_TRUE(motion->shouldReduceMotion());
}

TEST_F(MotionPreferenceTest, MalformedSettingsKeepTheAnimations) {
    SettingsManager manager(display);
    manager.publish(settingsBlock({{"Gtk/EnableAnimations", 0}}));
    auto motion = reader();
    ASSERT_NE(motion, nullptr);
    ASSERT_TRUE(motion->shouldReduceMotion());

    // Capture starts before the bad block is published, so whatever the reader logs while handling
    // it is kept.
    CapturedStderr stderrText;
    auto cut = settingsBlock({{"Gtk/EnableAnimations", 0}});
    // Cutting 2 bytes truncates the last integer's 4-byte value, so the block is shorter than its
    // declared settings need.
    cut.resize(cut.size() - 2);
    manager.publish(cut);
    ASSERT_TRUE(settle([&] { return !motion->shouldReduceMotion(); }));
    const std::string log = stderrText.finish();
    EXPECT_NE(log.find("quillet: "), std::string::npos) << log;
    EXPECT_NE(log.find("XSETTINGS"), std::string::npos) << log;
}

} // namespace
} // namespace quillet::e2e
