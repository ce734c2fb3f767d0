// quillet_pin_restore_bench: the measuring half of the remembered-pins benchmark
// (bench/pin-restore drives it).
//
//   quillet_pin_restore_bench --title-prefix PREFIX --runs N
//       with the X11 platform, remembers a pin of every window whose title starts with PREFIX,
//       then N times restores them all into a fresh set of mini windows. Each run is timed from
//       the start of the restore (the window list is read first) to the moment the X server
//       reports every mini window mapped; prints one line of key=value pairs per run, then the
//       median and the slowest.
#include "app/catalog/SerialWorker.h"
#include "app/pinmemory/PinMemoryController.h"
#include "app/pinning/PinServices.h"
#include "app/registry/MiniWindowRegistry.h"
#include "core/pinmemory/PinIdentityRule.h"
#include "core/preferences/AppPreferencesDomain.h"
#include "platform/PinsStateStore.h"
#include "platform/x11/X11Platform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quillet;

[[noreturn]] void usage(const char* message) {
    std::fprintf(stderr, "quillet_pin_restore_bench: %s\n", message);
    std::exit(2);
}

// The saved list, in memory: every run loads the same pins, and nothing reaches the disk.
class BenchPinsStore final : public PinsStateStore {
public:
    explicit BenchPinsStore(std::vector<SavedPin> pins) : pins(std::move(pins)) {}
    std::vector<SavedPin> load() override { return pins; }
    Status save(std::span<const SavedPin>) override { return {}; }
    Status forget() override { return {}; }

private:
    std::vector<SavedPin> pins;
};

bool allMapped(xcb_connection_t* connection, const std::vector<WindowId>& windows) {
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    for (WindowId window : windows)
        cookies.push_back(xcb_get_window_attributes(connection, window));
    bool mapped = true;
    for (const auto& cookie : cookies) {
        auto* reply = xcb_get_window_attributes_reply(connection, cookie, nullptr);
        mapped = mapped && reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
    }
    return mapped;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    std::string prefix;
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--title-prefix") == 0)
            prefix = argv[i + 1];
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::atoi(argv[i + 1]);
        else
            usage("options are --title-prefix PREFIX --runs N");
    }
    if (prefix.empty() || runs <= 0)
        usage("--title-prefix is needed");
    AppPreferencesDomain::install(std::make_shared<MemoryPreferenceStore>());
    auto made = makeX11Platform();
    if (!made)
        usage(made.error().description.c_str());
    Platform& platform = **made;
    xcb_connection_t* probe = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(probe))
        usage("cannot connect to the X server");

    // The pins to remember: one per window, laid out in a grid over the screen.
    auto windows = platform.windowServer->shareableWindows(false);
    if (!windows)
        usage(windows.error().description.c_str());
    std::vector<WindowId> ids;
    for (const WindowRecord& window : *windows)
        if (window.title && window.title->starts_with(prefix))
            ids.push_back(window.id);
    const auto identities = platform.windowServer->windowIdentities(ids);
    std::vector<SavedPin> saved;
    for (std::size_t i = 0; i < identities.size(); ++i) {
        if (!identities[i])
            continue;
        const double x = 20 + double(i % 10) * 180;
        const double y = 40 + double(i / 10) * 200;
        saved.push_back(
            {SavedWindowSource{PinIdentityRule::from(*identities[i]), std::nullopt},
             SavedMiniWindow{
                 .frame = {x, y, 160, 100}, .scale = 0.5, .frameRate = 30, .opacity = 1}});
    }
    if (saved.empty())
        usage("no window has the title prefix");

    BenchPinsStore store(saved);
    SerialWorker lookups;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        MiniWindowRegistry registry;
        PinServices services(platform, *platform.screens, lookups,
                             [&registry] { return registry.panelWindows(); });
        PinMemoryController memory(services, registry, store, lookups);
        bool finished = false;
        memory.onRestoreFinished = [&] { finished = true; };

        QElapsedTimer clock;
        clock.start();
        memory.start();
        while (!finished)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double placedMs = double(clock.nsecsElapsed()) / 1e6;
        const std::vector<WindowId> panels = registry.panelWindows();
        while (!allMapped(probe, panels))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double mappedMs = double(clock.nsecsElapsed()) / 1e6;
        times.push_back(mappedMs);
        std::printf("run=%d pins=%zu live=%zu waiting=%zu placed_ms=%.1f mapped_ms=%.1f\n", run,
                    saved.size(), registry.size(), registry.waitingPins().size(), placedMs,
                    mappedMs);
        std::fflush(stdout);
        memory.saveAndStop();
        registry.closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::ranges::sort(times);
    std::printf("pins=%zu runs=%d median_ms=%.1f slowest_ms=%.1f target_ms=1000\n", saved.size(),
                runs, times[times.size() / 2], times.back());
    xcb_disconnect(probe);
    return 0;
}
