// quillet_test_client: a plain X client for end-to-end tests and the capture benchmark. It maps
// one normal top-level window with a known title, WM_CLASS, _NET_WM_PID and icon, and paints it
// one solid colour.
//
//   quillet_test_client [--color RRGGBB] [--right-color RRGGBB] [--size WxH] [--pos X,Y]
//                       [--title TEXT | --no-title] [--class CLASS] [--instance NAME]
//                       [--no-class] [--no-pid] [--type normal|dialog|utility|dock|toolbar|splash]
//                       [--fps N] [--animate] [--report-buttons]
//
// --right-color paints the right half of the window in a second colour, so that a picture of
// a part of it shows which part.
// Colour change: set the STRING property _QUILLET_TEST_COLOR ("00ff00") on the window, e.g.
//   xprop -id WIN -f _QUILLET_TEST_COLOR 8s -set _QUILLET_TEST_COLOR 00ff00
// --fps N repaints the whole window N times a second (damage every frame, same picture);
// --animate adds a bar in the inverse colour that moves each frame, so frames differ.
// --report-buttons prints "button N X,Y" on stdout for every button press the window receives
// (wheel buttons 4-7 included), with the position in the window.
// Once the window is mapped the client prints "window 0xID" on stdout. It exits on
// WM_DELETE_WINDOW, when the display goes away, or when killed.
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// Settings with the defaults used when a flag is absent. An empty title means neither WM_NAME nor
// _NET_WM_NAME is set. An empty rightRgb paints a single colour, and fps 0 repaints only on
// Expose.
struct Options {
    std::uint32_t rgb = 0xff0000;
    std::optional<std::uint32_t> rightRgb;
    int width = 800;
    int height = 600;
    std::optional<std::pair<int, int>> position;
    std::optional<std::string> title = std::string("Quillet test client");
    std::string instance = "quillet-test-client";
    std::string windowClass = "QuilletTestClient";
    bool setClass = true;
    bool setPid = true;
    std::string type = "normal";
    int fps = 0;
    bool animate = false;
    bool reportButtons = false;
};

// Exits with status 2 for any bad command line, apart from the status 1 that main returns when no
// display can be reached.
[[noreturn]] void usageError(const std::string& message) {
    std::fprintf(stderr, "quillet_test_client: %s\n", message.c_str());
    std::exit(2);
}

// Requires exactly six hex digits, in either case, with nothing left over. For example "00ff00"
// gives 0x00ff00, while "12345g" fails because from_chars stops at 'g' before the end.
std::optional<std::uint32_t> parseColor(std::string_view text) {
    if (text.size() != 6) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Splits at the first separator, and both sides must parse completely as int, so negatives pass:
// "-10,20" gives (-10,20). "800x" fails because the empty second half is a parse error.
std::optional<std::pair<int, int>> parsePair(std::string_view text, char separator) {
    auto at = text.find(separator);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    int a = 0;
    int b = 0;
    auto first = std::from_chars(text.data(), text.data() + at, a);
    auto second = std::from_chars(text.data() + at + 1, text.data() + text.size(), b);
    if (first.ec != std::errc() || first.ptr != text.data() + at || second.ec != std::errc() ||
        second.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return std::pair{a, b};
}

Options parseOptions(int argc, char** argv) {
    Options options;
    // Consumes the following argument and advances i past it so the loop does not read it as a
    // flag; a flag at the end of argv has no value and exits.
    auto value = [&](int& i) -> std::string_view {
        if (i + 1 >= argc) {
            usageError(std::string(argv[i]) + " needs a value");
        }
        return argv[++i];
    };
    // Flags apply in order, so later ones override earlier ones; for example "--title A
    // --no-title" leaves no title.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--color") {
            auto rgb = parseColor(value(i));
            if (!rgb) {
                usageError("--color needs RRGGBB");
            }
            options.rgb = *rgb;
        } else if (arg == "--right-color") {
            options.rightRgb = parseColor(value(i));
            if (!options.rightRgb) {
                usageError("--right-color needs RRGGBB");
            }
        } else if (arg == "--size") {
            auto size = parsePair(value(i), 'x');
            if (!size || size->first <= 0 || size->second <= 0) {
                usageError("--size needs WxH");
            }
            options.width = size->first;
            options.height = size->second;
        } else if (arg == "--pos") {
            options.position = parsePair(value(i), ',');
            if (!options.position) {
                usageError("--pos needs X,Y");
            }
        } else if (arg == "--title") {
            options.title = std::string(value(i));
        } else if (arg == "--no-title") {
            options.title.reset();
        } else if (arg == "--class") {
            options.windowClass = value(i);
        } else if (arg == "--instance") {
            options.instance = value(i);
        } else if (arg == "--no-class") {
            options.setClass = false;
        } else if (arg == "--no-pid") {
            options.setPid = false;
        } else if (arg == "--type") {
            options.type = value(i);
        } else if (arg == "--fps") {
            auto text = value(i);
            // Parses straight into options.fps. The 1-1000 range gives run() a whole-nanosecond
            // period of at least one millisecond.
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), options.fps);
            if (ec != std::errc() || end != text.data() + text.size() || options.fps <= 0 ||
                options.fps > 1000) {
                usageError("--fps needs 1-1000");
            }
        } else if (arg == "--animate") {
            options.animate = true;
        } else if (arg == "--report-buttons") {
            options.reportButtons = true;
        } else {
            usageError("unknown option " + std::string(arg));
        }
    }
    return options;
}

// xcb replies are malloc'd, so this owner releases them with std::free.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Owns the window, its GC and the atoms it compares events against. create() must run before
// run(), because run() and its handlers use the window, gc and atoms that create() sets up.
class Client {
public:
    // Uses the first screen in the connection setup.
    Client(xcb_connection_t* connection, Options options)
        : c(connection), options(std::move(options)),
          screen(xcb_setup_roots_iterator(xcb_get_setup(connection)).data) {}

    // width and height start at the requested size; ConfigureNotify later replaces them so paint()
    // covers the current size.
    void create() {
        width = static_cast<uint16_t>(options.width);
        height = static_cast<uint16_t>(options.height);
        window = xcb_generate_id(c);
        const std::uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK;
        // Exposure drives repaints, structure notify delivers MapNotify and ConfigureNotify, and
        // property change delivers colour requests. Button presses are selected only with
        // --report-buttons.
        const std::uint32_t events =
            XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
            XCB_EVENT_MASK_PROPERTY_CHANGE |
            (options.reportButtons ? std::uint32_t{XCB_EVENT_MASK_BUTTON_PRESS} : 0u);
        // The values must follow the mask bits in ascending order: the background pixel first,
        // then the event mask.
        const std::uint32_t values[] = {pixel(options.rgb), events};
        // Without --pos the window is created at 0,0, and no position hint is set.
        auto [x, y] = options.position.value_or(std::pair{0, 0});
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<int16_t>(x),
                          static_cast<int16_t>(y), static_cast<uint16_t>(options.width),
                          static_cast<uint16_t>(options.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, mask, values);
        // The GC starts with the window colour; paint() rewrites its foreground for each part it
        // draws.
        gc = xcb_generate_id(c);
        const std::uint32_t gcValues[] = {pixel(options.rgb)};
        xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND, gcValues);

        // Properties are written before mapping, so they are already on the window when the map
        // request is sent.
        setProperties();
        xcb_map_window(c, window);
        xcb_flush(c);
    }

    // Each pass drains queued events, stops on a connection error, then either paints a due frame
    // or waits on the socket. For example, fps 60 gives a period of 16,666,666 ns.
    int run() {
        using Clock = std::chrono::steady_clock;
        const auto period = options.fps > 0 ? std::chrono::nanoseconds(1'000'000'000 / options.fps)
                                            : std::chrono::nanoseconds(0);
        auto nextFrame = Clock::now() + period;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        for (;;) {
            // A null result means either an empty queue or a broken connection; the check after
            // the loop tells the two apart.
            while (auto* event = xcb_poll_for_event(c)) {
                bool keepGoing = handle(event);
                std::free(event);
                if (!keepGoing) {
                    return 0;
                }
            }
            if (xcb_connection_has_error(c)) {
                return 0;
            }
            int timeout = -1;
            if (options.fps > 0) {
                auto now = Clock::now();
                if (now >= nextFrame) {
                    ++frame;
                    paint();
                    nextFrame += period;
                    // When more than a period behind, the schedule restarts from now instead of
                    // painting a burst of catch-up frames.
                    if (nextFrame < now) {
                        nextFrame = now + period;
                    }
                    // Goes back to drain the events that arrived while painting before waiting
                    // again.
                    continue;
                }
                // Rounds up so poll does not wake before the frame is due and spin; for example,
                // 3.2 ms left becomes 4.
                timeout = static_cast<int>(
                    std::chrono::ceil<std::chrono::milliseconds>(nextFrame - now).count());
            }
            // With fps 0 the timeout stays -1, so this blocks until the server sends something.
            poll(&fd, 1, timeout);
        }
    }

private:
    // A synchronous round trip. only_if_exists is 0, so the atom is created if it is missing; on
    // error it yields XCB_ATOM_NONE.
    xcb_atom_t atom(const char* name) {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(
                c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    // The pixel value of an RGB colour in the root visual (TrueColor on every server we use).
    std::uint32_t pixel(std::uint32_t rgb) const {
        // Scales each 8-bit channel to the width of its mask, with rounding. For a 5-bit red mask
        // 0xf800 (shift 11, max 31), 255 gives (255*31+127)/255 = 31, which is 0xf800, and 128
        // gives 16. If the root visual is not found, rgb is returned unchanged.
        const xcb_visualtype_t* visual = rootVisual();
        if (visual == nullptr) {
            return rgb;
        }
        auto channel = [](std::uint32_t value8, std::uint32_t mask) {
            if (mask == 0) {
                return 0u;
            }
            // The zero mask is handled above because __builtin_ctz(0) is undefined.
            int shift = __builtin_ctz(mask);
            std::uint32_t max = mask >> shift;
            return ((value8 * max + 127) / 255) << shift;
        };
        return channel((rgb >> 16) & 0xff, visual->red_mask) |
               channel((rgb >> 8) & 0xff, visual->green_mask) |
               channel(rgb & 0xff, visual->blue_mask);
    }

    // Searches the visuals of every allowed depth for the root visual id; it returns null if none
    // matches.
    const xcb_visualtype_t* rootVisual() const {
        for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                if (v.data->visual_id == screen->root_visual) {
                    return v.data;
                }
            }
        }
        return nullptr;
    }

    void setProperties() {
        // The title goes into WM_NAME as STRING and into _NET_WM_NAME as UTF8_STRING, with the
        // same bytes in both.
        const xcb_atom_t utf8 = atom("UTF8_STRING");
        if (options.title) {
            const auto& t = *options.title;
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                                8, static_cast<uint32_t>(t.size()), t.data());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"), utf8, 8,
                                static_cast<uint32_t>(t.size()), t.data());
        }
        if (options.setClass) {
            // WM_CLASS holds the instance and then the class, each NUL-terminated, for example
            // "quillet-test-client\0QuilletTestClient\0".
            std::string both = options.instance + '\0' + options.windowClass + '\0';
            xcb_icccm_set_wm_class(c, window, static_cast<uint32_t>(both.size()), both.data());
        }
        if (options.setPid) {
            const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"),
                                XCB_ATOM_CARDINAL, 32, 1, &pid);
            // Passing size minus one keeps the zeroed last byte, so the name is terminated even if
            // gethostname truncates it.
            char host[256] = {};
            gethostname(host, sizeof host - 1);
            xcb_icccm_set_wm_client_machine(c, window, XCB_ATOM_STRING, 8,
                                            static_cast<uint32_t>(std::strlen(host)), host);
        }
        // Keeps both atoms so handle() can recognise the window manager's close request.
        xcb_atom_t protocols[] = {atom("WM_DELETE_WINDOW")};
        deleteWindow = protocols[0];
        wmProtocols = atom("WM_PROTOCOLS");
        xcb_icccm_set_wm_protocols(c, window, wmProtocols, 1, protocols);

        // For example, --type dialog gives _NET_WM_WINDOW_TYPE_DIALOG. The name is not checked,
        // and any text interns an atom.
        const std::string typeName = "_NET_WM_WINDOW_TYPE_" + upper(options.type);
        const xcb_atom_t type = atom(typeName.c_str());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &type);

        // The position hint is set only when --pos was given, and the size hint always; both are
        // marked user-specified.
        xcb_size_hints_t hints{};
        if (options.position) {
            xcb_icccm_size_hints_set_position(&hints, 1, options.position->first,
                                              options.position->second);
        }
        xcb_icccm_size_hints_set_size(&hints, 1, options.width, options.height);
        xcb_icccm_set_wm_normal_hints(c, window, &hints);

        // A 16x16 icon of the window's colour: width, height, then ARGB pixels.
        std::vector<std::uint32_t> icon{16, 16};
        // The two leading entries are the width and height; resize appends 256 opaque pixels, so
        // rgb 0xff0000 becomes 0xffff0000.
        icon.resize(2 + 16 * 16, 0xff000000u | options.rgb);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_ICON"),
                            XCB_ATOM_CARDINAL, 32, static_cast<uint32_t>(icon.size()), icon.data());

        // handle() compares PropertyNotify atoms against this value to spot colour requests.
        colorProperty = atom("_QUILLET_TEST_COLOR");
    }

    // Uppercases ASCII letters only.
    static std::string upper(std::string text) {
        for (auto& ch : text) {
            if (ch >= 'a' && ch <= 'z') {
                ch = static_cast<char>(ch - 'a' + 'A');
            }
        }
        return text;
    }

    // Returns false only for WM_DELETE_WINDOW. Masking with 0x7f clears the sent-event bit, so
    // synthetic events are handled like real ones.
    bool handle(xcb_generic_event_t* event) {
        switch (event->response_type & 0x7f) {
        case XCB_EXPOSE:
            paint();
            break;
        case XCB_MAP_NOTIFY:
            // MapNotify recurs if the window is unmapped and mapped again, so the id is printed
            // only once.
            if (!announced) {
                announced = true;
                std::printf("window 0x%x\n", window);
                std::fflush(stdout);
            }
            break;
        case XCB_BUTTON_PRESS: {
            auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
            // detail is the button number, and event_x and event_y are relative to this window.
            std::printf("button %u %d,%d\n", unsigned(press->detail), int(press->event_x),
                        int(press->event_y));
            std::fflush(stdout);
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            width = configure->width;
            height = configure->height;
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
            // Deletion of the property is ignored; only a newly written value is read.
            if (property->atom == colorProperty && property->state == XCB_PROPERTY_NEW_VALUE) {
                readColorRequest();
            }
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            // Only WM_PROTOCOLS carrying WM_DELETE_WINDOW ends the loop; any other client message
            // is ignored.
            if (message->type == wmProtocols && message->data.data32[0] == deleteWindow) {
                return false;
            }
            break;
        }
        default:
            break;
        }
        return true;
    }

    // Reads up to 16 32-bit units (64 bytes) of any type; the value must be 8-bit and exactly six
    // hex digits.
    void readColorRequest() {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(
                c, xcb_get_property(c, 0, window, colorProperty, XCB_GET_PROPERTY_TYPE_ANY, 0, 16),
                nullptr),
            &std::free);
        if (!reply || reply->format != 8) {
            return;
        }
        std::string_view text(static_cast<const char*>(xcb_get_property_value(reply.get())),
                              static_cast<size_t>(xcb_get_property_value_length(reply.get())));
        auto rgb = parseColor(text);
        if (!rgb) {
            std::fprintf(stderr, "quillet_test_client: ignoring colour request \"%.*s\"\n",
                         static_cast<int>(text.size()), text.data());
            return;
        }
        options.rgb = *rgb;
        const std::uint32_t background[] = {pixel(options.rgb)};
        // The background is updated as well as the drawing, so areas the server clears show the
        // new colour.
        xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXEL, background);
        paint();
    }

    // Paints the full window first, then the right half, then the bar, each with its own GC
    // foreground. With width 801 the half is 400, and the right rectangle is 401 wide.
    void paint() {
        const std::uint32_t fill[] = {pixel(options.rgb)};
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND, fill);
        const xcb_rectangle_t all{0, 0, width, height};
        xcb_poly_fill_rectangle(c, window, gc, 1, &all);
        if (options.rightRgb) {
            const std::uint32_t right[] = {pixel(*options.rightRgb)};
            xcb_change_gc(c, gc, XCB_GC_FOREGROUND, right);
            const auto half = static_cast<int16_t>(width / 2);
            const xcb_rectangle_t rightHalf{half, 0, static_cast<uint16_t>(width - half), height};
            xcb_poly_fill_rectangle(c, window, gc, 1, &rightHalf);
        }
        // Guarding width > 0 avoids a modulo by zero. The bar's x is frame*8 mod width: at width
        // 800, frame 101 gives 808 % 800 = 8. The inverse of 0xff0000 is 0x00ffff.
        if (options.animate && width > 0) {
            const std::uint32_t inverse[] = {pixel(~options.rgb & 0xffffff)};
            xcb_change_gc(c, gc, XCB_GC_FOREGROUND, inverse);
            const int barWidth = 16;
            const auto x = static_cast<int16_t>((frame * 8) % width);
            const xcb_rectangle_t bar{x, 0, barWidth, height};
            xcb_poly_fill_rectangle(c, window, gc, 1, &bar);
        }
        // Flushes so each frame reaches the server before run() waits in poll.
        xcb_flush(c);
    }

    xcb_connection_t* c;
    Options options;
    xcb_screen_t* screen;
    xcb_window_t window = XCB_NONE;
    xcb_gcontext_t gc = XCB_NONE;
    xcb_atom_t wmProtocols = XCB_ATOM_NONE;
    xcb_atom_t deleteWindow = XCB_ATOM_NONE;
    xcb_atom_t colorProperty = XCB_ATOM_NONE;
    uint16_t width = 0;
    uint16_t height = 0;
    // Counts frames due at the --fps rate; it only moves the animated bar.
    std::uint64_t frame = 0;
    bool announced = false;
};

} // namespace

int main(int argc, char** argv) {
    // Options are parsed before connecting, so a usage error exits with 2 even without a display.
    Options options = parseOptions(argc, argv);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even when it fails, so failure is detected with
    // xcb_connection_has_error.
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "quillet_test_client: cannot connect to the display\n");
        return 1;
    }
    Client client(c, std::move(options));
    client.create();
    int status = client.run();
    xcb_disconnect(c);
    return status;
}
