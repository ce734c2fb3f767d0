/*
 * Starts, watches and tears down the program under test and its one-shot commands. launch makes a
 * private directory, lets start or startWithSettings put the settings file in place, and runs the
 * program through env with its standard error sent to a file; finish, run on destruction and
 * before a move replaces an instance, stops the process, matches every stderr line against the
 * expected patterns and removes the directory. The window searches poll the X tree through
 * XTestDisplay::waitUntil until a window of this pid with the wanted traits shows.
 */
#include "tests/e2e/harness/QuilletProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace quillet::e2e {

namespace {

// The lines any run may print: a test build sends no usage analytics, and the default
// temporary-hide key, fn, never reaches X11 programs. The test sessions lack nothing Quillet
// needs, so start-up says nothing about the X server.
const std::vector<std::string> expectedInEveryRun = {
    R"(quillet: usage analytics are off \(this build sets no analytics host and key\))",
    R"(quillet: the temporaryHide shortcut \(fn\) is off: X11 programs never see the fn key; .*)",
};

// mkdtemp replaces the six X's in place, so the pattern becomes the new directory's path; an empty
// path tells callers it could not be made.
std::filesystem::path makeDirectory(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        ADD_FAILURE() << "cannot make a directory for the program under test";
        return {};
    }
    return pattern;
}

// The program runs through env(1) so that its settings directory, its state directory (the
// remembered pins: "state" beside the settings, so a command finds its instance's) and any
// extra variables are its own, without changing the test process's environment; a variable
// the test names comes later and wins. Its update check goes to a loopback port where nothing
// listens, unless the test names a release service: no test ever asks the real one.
std::vector<std::string> commandLine(const std::filesystem::path& configHome,
                                     const std::map<std::string, std::string>& environment,
                                     const std::optional<std::filesystem::path>& program,
                                     const std::vector<std::string>& arguments) {
    // env applies its assignments in order, so the test's own variables, added after these,
    // override them: an XDG_CONFIG_HOME in `environment` replaces the one built here.
    std::vector<std::string> argv{"env", "XDG_CONFIG_HOME=" + configHome.string(),
                                  "XDG_STATE_HOME=" +
                                      (configHome.parent_path() / "state").string()};
    if (!environment.contains("QUILLET_RELEASE_BASE_URL"))
        argv.push_back("QUILLET_RELEASE_BASE_URL=https://127.0.0.1:1/");
    for (const auto& [name, value] : environment)
        argv.push_back(name + "=" + value);
    argv.push_back(program ? program->string() : std::string(QUILLET_BINARY));
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

// A missing or unreadable file gives no lines.
std::vector<std::string> readLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Fails the test with every line of `lines` that `allowed` refuses, and the whole output for
// context.
void checkLines(const std::vector<std::string>& lines,
                const std::function<bool(const std::string&)>& allowed, const std::string& who) {
    std::ostringstream unexpected;
    for (const auto& line : lines)
        if (!allowed(line))
            unexpected << "  " << line << "\n";
    if (unexpected.str().empty())
        return;
    std::ostringstream all;
    for (const auto& line : lines)
        all << "  " << line << "\n";
    ADD_FAILURE() << who << " wrote unexpected lines to standard error:\n"
                  << unexpected.str() << "all of it:\n"
                  << all.str();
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
    // In an X resource id the bits outside resource_id_mask come from the owning client's base, so
    // equal high bits mean one client: with mask 0x001FFFFF, windows 0x01A00005 and 0x01A00003
    // share 0x01A00000.
    const std::uint32_t clientBits = ~xcb_get_setup(display.connection())->resource_id_mask;
    for (auto current = parentOf(display, window); current && *current != XCB_NONE;
         current = parentOf(display, *current)) {
        // Reaching the root means no ancestor below it belonged to the manager's client; a failed
        // tree query also ends the walk.
        if (*current == display.root())
            return false;
        if ((*current & clientBits) == (manager & clientBits))
            return true;
    }
    return false;
}

// Every window of the tree under `window`, the window itself included.
void collect(XTestDisplay& display, xcb_window_t window, std::vector<xcb_window_t>& into) {
    // Each window is added before its tree is asked for, so a window that vanished meanwhile is
    // still listed, only without children; the order is depth first, parents before children.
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
    // Only the first _NET_WM_PID value is compared; a window without the property is never ours.
    auto pids = display.cardinals(window, "_NET_WM_PID");
    return !pids.empty() && static_cast<pid_t>(pids.front()) == pid;
}

} // namespace

QuilletProcess QuilletProcess::start(const std::vector<std::string>& arguments,
                                     const std::map<std::string, std::string>& environment,
                                     const std::optional<std::filesystem::path>& program) {
    return launch(arguments, environment, program, [](const std::filesystem::path& file) {
        // A test's own settings keep what they say; only the flag is added.
        nlohmann::json settings = nlohmann::json::object();
        // A missing file leaves an empty object; parse is told not to throw, so text that is not
        // valid JSON becomes a discarded value, fails is_object and leaves the file as it was.
        if (std::ifstream existing(file); existing)
            settings = nlohmann::json::parse(existing, nullptr, false);
        if (!settings.is_object())
            return;
        settings["onboardingCompleted"] = true;
        // Rewrites the whole file with every other key kept, indented by two spaces.
        std::ofstream(file) << settings.dump(2) << '\n';
    });
}

QuilletProcess
QuilletProcess::startWithSettings(const std::optional<std::filesystem::path>& preferencesFrom,
                                  const std::vector<std::string>& arguments,
                                  const std::map<std::string, std::string>& environment) {
    return launch(arguments, environment, {}, [&](const std::filesystem::path& file) {
        // With no source file nothing is written, so the program starts without settings unless
        // the settings directory already holds a file.
        if (!preferencesFrom)
            return;
        std::error_code error;
        // copy_file with default options refuses a target that already exists, and that is
        // reported through `error`.
        std::filesystem::copy_file(*preferencesFrom, file, error);
        EXPECT_FALSE(error) << "cannot copy the settings from " << *preferencesFrom;
    });
}

QuilletProcess
QuilletProcess::launch(const std::vector<std::string>& arguments,
                       const std::map<std::string, std::string>& environment,
                       const std::optional<std::filesystem::path>& program,
                       const std::function<void(const std::filesystem::path&)>& settle) {
    QuilletProcess quillet;
    quillet.directory = makeDirectory("quillet-e2e-");
    // With no directory nothing is run, and finish has no output to check or directory to remove.
    if (quillet.directory.empty())
        return quillet;
    // The private config directory is made even when the test names another, since commandLine
    // builds both XDG variables from it.
    quillet.config = quillet.directory / "config";
    std::filesystem::create_directories(quillet.config / "quillet");
    // A test that names its own settings directory gets the settings there.
    const auto named = environment.find("XDG_CONFIG_HOME");
    const std::filesystem::path configHome =
        named != environment.end() ? std::filesystem::path(named->second) : quillet.config;
    std::filesystem::create_directories(configHome / "quillet");
    // The settings step runs before the program starts, so the program reads the file from its
    // first moment.
    settle(configHome / "quillet" / "preferences.json");
    quillet.expectedLines = expectedInEveryRun;
    // Standard error goes to a file in the private directory, where stderrLines and finish read
    // it.
    quillet.process =
        TestProcess::start(commandLine(quillet.config, environment, program, arguments), false,
                           quillet.directory / "stderr");
    return quillet;
}

// Members start empty, so the assignment's finish has no directory to check; everything else is
// taken from `other`.
QuilletProcess::QuilletProcess(QuilletProcess&& other) {
    *this = std::move(other);
}

QuilletProcess& QuilletProcess::operator=(QuilletProcess&& other) {
    if (this != &other) {
        // This instance's stderr is judged against its own expected lines before they are
        // overwritten.
        finish();
        process = std::move(other.process);
        // std::exchange leaves `other` with an empty directory, so its later finish neither checks
        // the output nor removes the directory now owned here.
        directory = std::exchange(other.directory, {});
        config = std::exchange(other.config, {});
        expectedLines = std::exchange(other.expectedLines, {});
    }
    return *this;
}

QuilletProcess::~QuilletProcess() {
    finish();
}

void QuilletProcess::finish() {
    // Stopping first means the stderr file is complete before it is read.
    if (process.isRunning())
        process.stop();
    if (directory.empty())
        return;
    // Patterns are compiled once; regex_match needs the whole line to match, so the line "quillet:
    // x y" fails the pattern "quillet: x".
    std::vector<std::regex> expected;
    for (const auto& pattern : expectedLines)
        expected.emplace_back(pattern);
    checkLines(
        stderrLines(),
        [&](const std::string& line) {
            return std::any_of(expected.begin(), expected.end(), [&](const std::regex& pattern) {
                return std::regex_match(line, pattern);
            });
        },
        "Quillet");
    // Removal errors are ignored; clearing the paths makes a second finish, as from the destructor
    // after a move-assignment, skip the check and removal.
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    directory.clear();
    config.clear();
}

void QuilletProcess::expectOnStderr(const std::string& pattern) {
    expectedLines.push_back(pattern);
}

std::vector<std::string> QuilletProcess::stderrLines() const {
    return directory.empty() ? std::vector<std::string>{} : readLines(directory / "stderr");
}

std::optional<xcb_window_t> QuilletProcess::waitForEmbeddedTrayIcon(XTestDisplay& display) {
    std::optional<xcb_window_t> icon;
    // Each poll asks again for the tray owner, since the tray host may start after Quillet, and
    // walks the whole tree from the root, as the icon sits inside the host's windows; the first
    // window that is ours, below a window of the owner's client and viewable, wins.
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
    // icon is set only by a poll that succeeded, so a timeout gives nothing.
    return icon;
}

std::optional<xcb_window_t> QuilletProcess::waitForMiniWindow(XTestDisplay& display) {
    std::optional<xcb_window_t> mini;
    WindowQuery ours;
    ours.pid = pid();
    display.waitUntil([&] {
        // mini is replaced on each poll, so after the wait it holds the last window found, which
        // may still be unmapped.
        mini = display.findWindow(ours);
        return mini && display.isViewable(*mini);
    });
    // A window found but never viewable before the deadline is not returned.
    if (mini && !display.isViewable(*mini))
        return std::nullopt;
    return mini;
}

std::optional<xcb_window_t> QuilletProcess::pinWindow(XTestDisplay& display, xcb_window_t window) {
    // The command runs with this instance's settings directory, so the state directory built
    // beside it is this instance's.
    const auto pinned = run({"pin-window", std::to_string(window)}, configHome());
    if (pinned.exitCode != 0) {
        ADD_FAILURE() << "pin-window " << window << " exited " << pinned.exitCode << ": "
                      << pinned.output;
        return std::nullopt;
    }
    return waitForMiniWindow(display);
}

std::optional<xcb_window_t> QuilletProcess::waitForPopup(XTestDisplay& display) {
    std::optional<xcb_window_t> popup;
    display.waitUntil([&] {
        // Only direct children of the root are searched.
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
            // Windows smaller than 100 x 40 are passed over, e.g. a 120 x 30 one; the first big
            // enough window is taken.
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
                                  const std::filesystem::path& configHome,
                                  const std::map<std::string, std::string>& environment,
                                  const std::optional<std::filesystem::path>& program) {
    // Each command gets its own scratch directory for its standard error, removed afterwards; when
    // it cannot be made the result is default and nothing runs.
    const auto scratch = makeDirectory("quillet-e2e-command-");
    if (scratch.empty())
        return {};
    const auto errors = scratch / "stderr";
    auto result = runCommand(commandLine(configHome, environment, program, arguments),
                             std::chrono::seconds(20), errors);
    result.errorLines = readLines(errors);
    checkLines(
        result.errorLines, [](const std::string& line) { return line.starts_with("quillet: "); },
        "quillet " + (arguments.empty() ? std::string() : arguments.front()));
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return result;
}

std::optional<Rect> settledGeometry(XTestDisplay& display, xcb_window_t window,
                                    std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    // Samples every 50 ms and stops once 300 ms pass with no change; a change at 250 ms restarts
    // the count, so a window that keeps moving is followed until the deadline and its last
    // geometry returned.
    constexpr auto still = std::chrono::milliseconds(300);
    const auto deadline = Clock::now() + timeout;
    auto last = rootGeometry(display, window);
    auto stillSince = Clock::now();
    while (Clock::now() < deadline && Clock::now() - stillSince < still) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        auto current = rootGeometry(display, window);
        // Optionals compare by value, so a window that goes away (nothing) counts as a change too.
        if (current != last) {
            last = current;
            stillSince = Clock::now();
        }
    }
    return last;
}

std::optional<Rect> rootGeometry(XTestDisplay& display, xcb_window_t window) {
    xcb_connection_t* c = display.connection();
    // get_geometry's x and y are relative to the parent, so only its size is used; translating the
    // window's (0, 0) into root coordinates gives its origin on the screen.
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
    // One xdotool run both moves with --sync and clicks button 1, so the click lands at the new
    // position.
    auto result = runCommand(
        {"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
    EXPECT_EQ(result.exitCode, 0) << "xdotool could not click at " << x << "," << y;
}

void xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const auto result = runCommand(argv);
    EXPECT_EQ(result.exitCode, 0) << "xdotool failed: " << result.output;
}

std::filesystem::path saveScreenshot(const std::string& name) {
    // QUILLET_SCREENSHOT_DIR, when set, chooses the folder, otherwise the system's temporary
    // directory; the path is returned even when import fails.
    const char* dir = std::getenv("QUILLET_SCREENSHOT_DIR");
    std::filesystem::path path =
        std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) /
        (name + ".png");
    auto result = runCommand({"import", "-window", "root", path.string()});
    EXPECT_EQ(result.exitCode, 0) << "cannot save a screenshot to " << path;
    return path;
}

} // namespace quillet::e2e
