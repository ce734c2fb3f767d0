#include "platform/x11/X11HotKeys.h"

#include "platform/x11/XConnection.h"
#include "platform/x11/XReply.h"
#include "platform/x11/keys/X11KeyboardMap.h"
#include "platform/x11/keys/XEventThread.h"
#include "platform/x11/keys/XcbXkb.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace quillet {

namespace {

struct Grab {
    xcb_keycode_t keycode = 0;
    std::vector<std::uint16_t> masks;

    friend bool operator==(const Grab&, const Grab&) = default;
};

struct Registration {
    KeyCombination combination;
    Status status;
    std::optional<Grab> grab;
};

constexpr ModifierFlags hotKeyModifiers =
    modifier::shift | modifier::control | modifier::option | modifier::command;

} // namespace

// Main-thread state; the event thread reaches it only through posted calls that hold it
// weakly.
struct X11HotKeys::State {
    std::shared_ptr<XConnection> connection;
    PostToMainThread post;
    std::uint8_t xkbFirstEvent = 0;
    std::optional<X11KeyboardMap> keyboard;
    std::map<HotKeyId, Registration> registrations;
    Handler handler;
    std::function<void()> changedHandler;
    // Keys down while one of our grabs has the keyboard, so a repeat is not a new press.
    std::set<xcb_keycode_t> held;
    // Hot keys whose press was reported and whose release was not yet.
    std::map<xcb_keycode_t, HotKeyId> pressed;
    // The key whose press activated the grab: the server ends the grab when it goes up.
    std::optional<xcb_keycode_t> grabKey;
    bool lost = false;
    // Set by the event thread when a keyboard change is waiting to be handled.
    std::atomic<bool> changePending = false;
    std::function<void()> wakeEvents;

    xcb_connection_t* c() const { return connection->get(); }

    // The grab `combination` needs on the current keyboard.
    Result<Grab> grabFor(KeyCombination combination) const {
        if (lost)
            return fail(ErrorCode::unavailable, "the connection to the X server is closed");
        if (!keyboard)
            return fail(ErrorCode::unavailable, "the keyboard map cannot be read");
        const auto keycode = keyboard->keycodeFor(combination.keyCode);
        if (!keycode)
            return fail(ErrorCode::invalidData, "the keyboard layout has no such key");
        const auto mask = keyboard->xModifiersFor(combination.modifiers);
        if (!mask)
            return fail(ErrorCode::invalidData, "the keyboard has no key for a modifier");
        Grab grab{*keycode, {}};
        for (const std::uint16_t lock : keyboard->lockCombinations())
            grab.masks.push_back(static_cast<std::uint16_t>(*mask | lock));
        return grab;
    }

    // Takes the registration's combination. `previous` is what it held before a keyboard
    // change: kept when the keyboard still maps the combination to it, so a change that
    // moves nothing (a second keyboard sending its first key) never leaves a moment without
    // the grab; otherwise the new grab is made before the old one is let go.
    Status take(Registration& registration, const std::optional<Grab>& previous = {}) {
        auto wanted = grabFor(registration.combination);
        if (wanted && previous && *previous == *wanted) {
            registration.grab = previous;
            return {};
        }
        if (!wanted) {
            if (previous && !lost)
                ungrab(*previous);
            return std::unexpected(wanted.error());
        }
        std::vector<xcb_void_cookie_t> cookies;
        for (const std::uint16_t mask : wanted->masks)
            cookies.push_back(xcb_grab_key_checked(c(), 0, connection->root(), mask,
                                                   wanted->keycode, XCB_GRAB_MODE_ASYNC,
                                                   XCB_GRAB_MODE_ASYNC));
        std::optional<Error> failure;
        for (const xcb_void_cookie_t cookie : cookies) {
            XErrorPtr error(xcb_request_check(c(), cookie));
            if (error && !failure)
                failure = error->error_code == xBadAccess
                              ? Error{ErrorCode::permissionDenied,
                                      "another program already uses this shortcut"}
                              : errorFromX(*error, "taking a hot key");
        }
        wakeEvents();
        if (failure) {
            // Lock combinations that were granted are let go: half a hot key would work
            // only while some lock is on.
            ungrab(*wanted);
            if (previous)
                ungrab(*previous);
            return std::unexpected(*failure);
        }
        if (previous)
            ungrab(*previous, &*wanted);
        registration.grab = std::move(*wanted);
        return {};
    }

    // Lets go of the grab's combinations, except those `keep` has too.
    void ungrab(const Grab& grab, const Grab* keep = nullptr) {
        for (const std::uint16_t mask : grab.masks) {
            if (keep && keep->keycode == grab.keycode &&
                std::ranges::find(keep->masks, mask) != keep->masks.end())
                continue;
            xcb_ungrab_key(c(), grab.keycode, connection->root(), mask);
        }
        xcb_flush(c());
    }

    void release(HotKeyId id, Registration& registration) {
        if (registration.grab && !lost)
            ungrab(*registration.grab);
        registration.grab.reset();
        std::erase_if(pressed, [id](const auto& entry) { return entry.second == id; });
    }

    void key(xcb_keycode_t keycode, std::uint16_t xState, bool isPress) {
        if (isPress) {
            if (!held.insert(keycode).second)
                return;
            if (!grabKey)
                grabKey = keycode;
            if (!keyboard)
                return;
            const ModifierFlags modifiers = keyboard->modifiersFromX(xState);
            for (const auto& [id, registration] : registrations) {
                if (registration.grab && registration.grab->keycode == keycode &&
                    (registration.combination.modifiers & hotKeyModifiers) == modifiers) {
                    pressed[keycode] = id;
                    if (handler)
                        handler(id, true);
                    return;
                }
            }
            return;
        }
        held.erase(keycode);
        std::vector<HotKeyId> released;
        if (grabKey == keycode) {
            // The keyboard goes back to the other clients now; keys still down are released
            // where we cannot see it.
            for (const auto& entry : pressed)
                released.push_back(entry.second);
            pressed.clear();
            held.clear();
            grabKey.reset();
        } else if (auto entry = pressed.find(keycode); entry != pressed.end()) {
            released.push_back(entry->second);
            pressed.erase(entry);
        }
        for (const HotKeyId id : released)
            if (handler)
                handler(id, false);
    }

    void keyboardChanged() {
        changePending = false;
        if (lost)
            return;
        auto reread = X11KeyboardMap::read(c());
        wakeEvents();
        if (reread) {
            keyboard = std::move(*reread);
        } else {
            std::fprintf(stderr, "quillet: hot keys: %s\n", reread.error().description.c_str());
            keyboard.reset();
        }
        for (auto& entry : registrations) {
            Registration& registration = entry.second;
            std::optional<Grab> previous = std::move(registration.grab);
            registration.grab.reset();
            registration.status = take(registration, previous);
        }
        if (changedHandler)
            changedHandler();
    }

    void connectionLost() {
        if (lost)
            return;
        lost = true;
        std::fprintf(stderr, "quillet: hot keys lost the X connection; they stay off\n");
        for (auto& entry : registrations) {
            entry.second.grab.reset();
            entry.second.status =
                fail(ErrorCode::unavailable, "the connection to the X server is closed");
        }
        pressed.clear();
        held.clear();
        if (changedHandler)
            changedHandler();
    }
};

Result<std::unique_ptr<X11HotKeys>> X11HotKeys::create(const std::string& displayName,
                                                       PostToMainThread post) {
    auto connection = XConnection::open(displayName);
    if (!connection)
        return std::unexpected(connection.error());
    xcb_connection_t* c = (*connection)->get();
    auto firstEvent = X11KeyboardMap::setUpXkb(c);
    if (!firstEvent)
        return std::unexpected(firstEvent.error());
    auto keyboard = X11KeyboardMap::read(c);
    if (!keyboard)
        return std::unexpected(keyboard.error());

    // A held key then repeats as presses alone, without a release before each.
    XReply<xcb_xkb_per_client_flags_reply_t> flags(xcb_xkb_per_client_flags_reply(
        c,
        xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD,
                                 XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                 XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
        nullptr));
    if (!flags || !(flags->value & XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT))
        std::fprintf(stderr, "quillet: the X server repeats held keys as releases and presses; "
                             "a held shortcut may act more than once\n");
    const std::uint16_t keyboardChanges =
        XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    xcb_xkb_select_events(c, XCB_XKB_ID_USE_CORE_KBD, keyboardChanges, 0, keyboardChanges, 0xff,
                          0xff, nullptr);
    xcb_flush(c);

    auto state = std::make_shared<State>();
    state->connection = std::move(*connection);
    state->post = std::move(post);
    state->xkbFirstEvent = *firstEvent;
    state->keyboard = std::move(*keyboard);
    return std::unique_ptr<X11HotKeys>(new X11HotKeys(std::move(state)));
}

X11HotKeys::X11HotKeys(std::shared_ptr<State> shared) : state(std::move(shared)) {
    const std::weak_ptr<State> weak = state;
    const PostToMainThread post = state->post;
    const std::uint8_t xkbEvent = state->xkbFirstEvent;
    // Lives on the event thread: a burst of keyboard changes becomes one regrab.
    auto changeSeen = std::make_shared<bool>(false);
    auto onEvent = [weak, post, xkbEvent, changeSeen](const xcb_generic_event_t& event) {
        const std::uint8_t type = event.response_type & 0x7f;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
            post([weak, keycode = key.detail, xState = key.state, isPress = type == XCB_KEY_PRESS] {
                if (auto alive = weak.lock())
                    alive->key(keycode, xState, isPress);
            });
        } else if (type == XCB_MAPPING_NOTIFY) {
            const auto& mapping = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
            if (mapping.request != XCB_MAPPING_POINTER)
                *changeSeen = true;
        } else if (type == xkbEvent) {
            // XKB events share one code; the kind is the second byte.
            const std::uint8_t kind = reinterpret_cast<const std::uint8_t*>(&event)[1];
            if (kind == XCB_XKB_NEW_KEYBOARD_NOTIFY || kind == XCB_XKB_MAP_NOTIFY)
                *changeSeen = true;
        }
    };
    auto afterEvents = [weak, post, changeSeen] {
        if (!*changeSeen)
            return;
        *changeSeen = false;
        auto alive = weak.lock();
        if (!alive || alive->changePending.exchange(true))
            return;
        post([weak] {
            if (auto again = weak.lock())
                again->keyboardChanged();
        });
    };
    auto onLost = [weak, post] {
        post([weak] {
            if (auto alive = weak.lock())
                alive->connectionLost();
        });
    };
    events = std::make_unique<XEventThread>(state->c(), std::move(onEvent), std::move(afterEvents),
                                            std::move(onLost));
    state->wakeEvents = [thread = events.get()] { thread->wake(); };
}

X11HotKeys::~X11HotKeys() {
    // Grabs end with the connection; the thread stops first so nothing reads it meanwhile.
    events.reset();
    state->wakeEvents = [] {};
}

void X11HotKeys::setHandler(Handler handler) {
    state->handler = std::move(handler);
}

Status X11HotKeys::registerHotKey(HotKeyId id, KeyCombination combination) {
    if (combination.modifiers & modifier::function)
        return fail(ErrorCode::invalidData, "the fn key cannot be part of a hot key on X11");
    unregisterHotKey(id);
    Registration& registration = state->registrations[id];
    registration.combination = combination;
    registration.status = state->take(registration);
    return registration.status;
}

void X11HotKeys::unregisterHotKey(HotKeyId id) {
    auto found = state->registrations.find(id);
    if (found == state->registrations.end())
        return;
    state->release(id, found->second);
    state->registrations.erase(found);
}

void X11HotKeys::unregisterAll() {
    for (auto& [id, registration] : state->registrations)
        state->release(id, registration);
    state->registrations.clear();
}

Status X11HotKeys::registrationStatus(HotKeyId id) const {
    const auto found = state->registrations.find(id);
    if (found == state->registrations.end())
        return fail(ErrorCode::notFound, "no such hot key");
    return found->second.status;
}

void X11HotKeys::setRegistrationsChangedHandler(std::function<void()> handler) {
    state->changedHandler = std::move(handler);
}

} // namespace quillet
