// quillet_latency_probe: the latency from a change of a source window to the pixels of its
// mini window on the screen, for bench/run's whole-program mode.
//
//   quillet_latency_probe --source WIN --owner PID --samples N [--seed S]
//
// WIN is a quillet_test_client window pinned by the Quillet of process PID (its only mini
// window). N times, after a random pause of 40 to 120 ms (so changes fall at every phase of the
// capture's frame interval), the probe asks the client for a new colour and reads one pixel of
// the screen in the middle of the mini window every half millisecond until it shows that
// colour. Prints one line of key=value pairs: p50_ms, p95_ms, max_ms and the changes never
// seen within a second (missed).
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

[[noreturn]] void usage(const char* message) {
    std::fprintf(stderr, "quillet_latency_probe: %s\n", message);
    std::exit(2);
}

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T> Reply<T> reply(T* value) {
    return Reply<T>(value, &std::free);
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto answer = reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return answer ? answer->atom : XCB_NONE;
}

std::vector<std::uint32_t> cardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                     xcb_atom_t type) {
    auto answer = reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 4096), nullptr));
    if (!answer || answer->format != 32) {
        return {};
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(answer.get()));
    return {values, values + xcb_get_property_value_length(answer.get()) / 4};
}

struct Point {
    int x = 0;
    int y = 0;
};

// The middle of the viewable managed window of process `owner`, in root coordinates.
std::optional<Point> miniWindowMiddle(xcb_connection_t* c, xcb_window_t root, std::uint32_t owner) {
    const xcb_atom_t clientList = atom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    for (xcb_window_t window : cardinals(c, root, clientList, XCB_ATOM_WINDOW)) {
        const auto pid = cardinals(c, window, pidAtom, XCB_ATOM_CARDINAL);
        if (pid.empty() || pid[0] != owner) {
            continue;
        }
        auto attributes = reply(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
        auto place = reply(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr));
        if (attributes && geometry && place && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
            return Point{place->dst_x + geometry->width / 2, place->dst_y + geometry->height / 2};
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> pixelAt(xcb_connection_t* c, xcb_window_t root, Point at) {
    auto image =
        reply(xcb_get_image_reply(c,
                                  xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root,
                                                std::int16_t(at.x), std::int16_t(at.y), 1, 1, ~0u),
                                  nullptr));
    if (!image || xcb_get_image_data_length(image.get()) < 4) {
        return std::nullopt;
    }
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(image.get()), 4);
    return pixel & 0xffffff;
}

// Scaling and the compositor blend a little; a solid colour stays within this of itself.
bool near(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 24) {
            return false;
        }
    }
    return true;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(
        std::clamp(p * double(values.size() - 1) + 0.5, 0.0, double(values.size() - 1)));
    return values[index];
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) != 0) {
            usage("options are --name value");
        }
        options[argv[i] + 2] = argv[i + 1];
    }
    for (const char* needed : {"source", "owner", "samples"}) {
        if (!options.contains(needed)) {
            usage("--source, --owner and --samples are needed");
        }
    }
    const auto source = xcb_window_t(std::stoul(options["source"], nullptr, 0));
    const auto owner = std::uint32_t(std::stoul(options["owner"]));
    const int samples = std::stoi(options["samples"]);
    std::mt19937 random(options.contains("seed") ? std::stoul(options["seed"]) : 1u);

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        usage("no X display");
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto middle = miniWindowMiddle(c, root, owner);
    if (!middle) {
        usage("the mini window was not found");
    }
    const xcb_atom_t colourProperty = atom(c, "_QUILLET_TEST_COLOR");
    const std::uint32_t colours[] = {0xff00ff, 0x00c000, 0x2040ff, 0xffff00};
    std::uniform_int_distribution<int> pause(40, 120);
    std::vector<double> latencies;
    int missed = 0;
    for (int i = 0; i < samples; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        const std::uint32_t colour = colours[std::size_t(i) % std::size(colours)];
        char text[8];
        std::snprintf(text, sizeof text, "%06x", colour);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, source, colourProperty, XCB_ATOM_STRING, 8, 6,
                            text);
        xcb_flush(c);
        const auto changed = Clock::now();
        bool seen = false;
        while (Clock::now() - changed < 1s) {
            const auto pixel = pixelAt(c, root, *middle);
            if (pixel && near(*pixel, colour)) {
                seen = true;
                break;
            }
            std::this_thread::sleep_for(500us);
        }
        if (!seen) {
            ++missed;
            continue;
        }
        latencies.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - changed).count());
    }
    xcb_disconnect(c);
    std::printf("p50_ms=%.1f p95_ms=%.1f max_ms=%.1f samples=%zu missed=%d\n",
                percentile(latencies, 0.5), percentile(latencies, 0.95),
                latencies.empty() ? 0.0 : *std::max_element(latencies.begin(), latencies.end()),
                latencies.size(), missed);
    return 0;
}
