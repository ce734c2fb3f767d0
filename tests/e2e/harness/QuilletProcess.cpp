#include "tests/e2e/harness/QuilletProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace quillet::e2e {

namespace {

std::filesystem::path makeConfigHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillet-e2e-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        ADD_FAILURE() << "cannot make a settings directory";
        return {};
    }
    return pattern;
}

// The program runs through env(1) so that its settings directory and any extra variables are
// its own, without changing the test process's environment.
std::vector<std::string> commandLine(const std::filesystem::path& configHome,
                                     const std::map<std::string, std::string>& environment,
                                     const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"env", "XDG_CONFIG_HOME=" + configHome.string()};
    for (const auto& [name, value] : environment)
        argv.push_back(name + "=" + value);
    argv.emplace_back(QUILLET_BINARY);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

std::optional<xcb_window_t> parentOf(XTestDisplay& display, xcb_window_t window) {
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(display.connection(), xcb_query_tree(display.connection(), window),
                             nullptr),
        &std::free);
    if (!tree)
        return std::nullopt;
    return tree->parent;
}

std::optional<xcb_window_t> trayManager(XTestDisplay& display) {
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(
            display.connection(),
            xcb_get_selection_owner(display.connection(), display.atom("_NET_SYSTEM_TRAY_S0")),
            nullptr),
        &std::free);
    if (!owner || owner->owner == XCB_NONE)
        return std::nullopt;
    return owner->owner;
}

// True when an ancestor of `window` belongs to the X client that owns `manager`: tray hosts
// embed icons into windows of their own that need not be the selection owner itself.
bool isInsideClientOf(XTestDisplay& display, xcb_window_t window, xcb_window_t manager) {
    const std::uint32_t clientBits = ~xcb_get_setup(display.connection())->resource_id_mask;
    for (auto current = parentOf(display, window); current && *current != XCB_NONE;
         current = parentOf(display, *current)) {
        if (*current == display.root())
            return false;
        if ((*current & clientBits) == (manager & clientBits))
            return true;
    }
    return false;
}

// Every window of the tree under `window`, the window itself included.
void collect(XTestDisplay& display, xcb_window_t window, std::vector<xcb_window_t>& into) {
    into.push_back(window);
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(display.connection(), xcb_query_tree(display.connection(), window),
                             nullptr),
        &std::free);
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        collect(display, children[i], into);
}

bool isOurs(XTestDisplay& display, xcb_window_t window, pid_t pid) {
    auto pids = display.cardinals(window, "_NET_WM_PID");
    return !pids.empty() && static_cast<pid_t>(pids.front()) == pid;
}

} // namespace

QuilletProcess QuilletProcess::start(const std::vector<std::string>& arguments,
                                     const std::map<std::string, std::string>& environment) {
    QuilletProcess quillet;
    quillet.config = makeConfigHome();
    quillet.process =
        TestProcess::start(commandLine(quillet.config, environment, arguments), false);
    return quillet;
}

QuilletProcess::~QuilletProcess() {
    if (process.isRunning())
        process.stop();
    if (!config.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(config, ignored);
    }
}

std::optional<xcb_window_t> QuilletProcess::waitForEmbeddedTrayIcon(XTestDisplay& display) {
    std::optional<xcb_window_t> icon;
    display.waitUntil([&] {
        auto manager = trayManager(display);
        if (!manager)
            return false;
        std::vector<xcb_window_t> all;
        collect(display, display.root(), all);
        for (xcb_window_t window : all) {
            if (isOurs(display, window, pid()) && isInsideClientOf(display, window, *manager) &&
                display.isViewable(window)) {
                icon = window;
                return true;
            }
        }
        return false;
    });
    return icon;
}

std::optional<xcb_window_t> QuilletProcess::waitForMiniWindow(XTestDisplay& display) {
    std::optional<xcb_window_t> mini;
    WindowQuery ours;
    ours.pid = pid();
    display.waitUntil([&] {
        mini = display.findWindow(ours);
        return mini && display.isViewable(*mini);
    });
    if (mini && !display.isViewable(*mini))
        return std::nullopt;
    return mini;
}

std::optional<xcb_window_t> QuilletProcess::waitForPopup(XTestDisplay& display) {
    std::optional<xcb_window_t> popup;
    display.waitUntil([&] {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(display.connection(),
                                 xcb_query_tree(display.connection(), display.root()), nullptr),
            &std::free);
        if (!tree)
            return false;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const xcb_window_t window = children[i];
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                xcb_get_window_attributes_reply(
                    display.connection(), xcb_get_window_attributes(display.connection(), window),
                    nullptr),
                &std::free);
            if (!attributes || !attributes->override_redirect ||
                attributes->map_state != XCB_MAP_STATE_VIEWABLE || !isOurs(display, window, pid()))
                continue;
            auto geometry = rootGeometry(display, window);
            if (geometry && geometry->width >= 100 && geometry->height >= 40) {
                popup = window;
                return true;
            }
        }
        return false;
    });
    return popup;
}

CommandResult QuilletProcess::run(const std::vector<std::string>& arguments,
                                  const std::filesystem::path& configHome) {
    return runCommand(commandLine(configHome, {}, arguments), std::chrono::seconds(20));
}

std::optional<Rect> rootGeometry(XTestDisplay& display, xcb_window_t window) {
    xcb_connection_t* c = display.connection();
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    if (!geometry)
        return std::nullopt;
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
        xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window, display.root(), 0, 0), nullptr),
        &std::free);
    if (!origin)
        return std::nullopt;
    return Rect{double(origin->dst_x), double(origin->dst_y), double(geometry->width),
                double(geometry->height)};
}

void clickAt(int x, int y) {
    auto result = runCommand(
        {"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
    EXPECT_EQ(result.exitCode, 0) << "xdotool could not click at " << x << "," << y;
}

std::filesystem::path saveScreenshot(const std::string& name) {
    const char* dir = std::getenv("QUILLET_SCREENSHOT_DIR");
    std::filesystem::path path =
        std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) /
        (name + ".png");
    auto result = runCommand({"import", "-window", "root", path.string()});
    EXPECT_EQ(result.exitCode, 0) << "cannot save a screenshot to " << path;
    return path;
}

} // namespace quillet::e2e
