// Pinning and closing a thousand times leaves the X server and this process as they were:
// every pixmap, damage object, redirect, region and shared memory segment a stream made is
// given back, and no frame memory is kept.
#include "platform/x11/capture/X11CaptureService.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"
#include "tests/e2e/platform/CaptureFrames.h"

#include <gtest/gtest.h>
#include <xcb/res.h>

#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;
using ResourceCounts = std::map<std::string, std::uint64_t>;

// Every client's resources by type (PIXMAP, DAMAGE, ShmSeg, ...), summed, as XRes reports.
ResourceCounts serverResources(XTestDisplay& display) {
    xcb_connection_t* c = display.connection();
    ResourceCounts counts;
    auto* clients = xcb_res_query_clients_reply(c, xcb_res_query_clients(c), nullptr);
    if (clients == nullptr) {
        ADD_FAILURE() << "the X server does not answer X-Resource queries";
        return counts;
    }
    std::map<xcb_atom_t, std::uint64_t> byAtom;
    for (auto it = xcb_res_query_clients_clients_iterator(clients); it.rem;
         xcb_res_client_next(&it)) {
        auto* resources = xcb_res_query_client_resources_reply(
            c, xcb_res_query_client_resources(c, it.data->resource_base), nullptr);
        if (resources == nullptr) {
            continue;
        }
        for (auto t = xcb_res_query_client_resources_types_iterator(resources); t.rem;
             xcb_res_type_next(&t)) {
            byAtom[t.data->resource_type] += t.data->count;
        }
        std::free(resources);
    }
    std::free(clients);
    for (const auto& [atom, count] : byAtom) {
        auto* name = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
        if (name != nullptr) {
            counts[std::string(xcb_get_atom_name_name(name),
                               std::size_t(xcb_get_atom_name_name_length(name)))] = count;
            std::free(name);
        }
    }
    return counts;
}

std::string describe(const ResourceCounts& counts) {
    std::string text;
    for (const auto& [type, count] : counts) {
        text += type + "=" + std::to_string(count) + " ";
    }
    return text;
}

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST(CaptureResourceTest, AThousandPinsAndClosesLeaveServerAndProcessAsTheyWere) {
    XTestDisplay display;
    ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
    auto created = X11CaptureService::create();
    ASSERT_TRUE(created) << created.error().description;
    auto& service = **created;
    auto client = TestClient::start(
        display, {"--color", "ff0000", "--size", "240x160", "--pos", "50,50", "--title", "Pinned"});
    auto panel = TestClient::start(
        display, {"--color", "00ff00", "--size", "60x40", "--pos", "90,90", "--title", "Ours"});

    // Window, window region, and a display region that has to be rebuilt under an excluded
    // window (so windows below it are redirected and read too).
    const CaptureSource sources[] = {
        WindowCaptureSource{client.window()},
        WindowRegionCaptureSource{client.window(), Rect{0.25, 0.25, 0.5, 0.5}},
        DisplayRegionCaptureSource{1, Rect{40, 40, 300, 240}, {panel.window()}},
    };
    auto pinAndClose = [&](int i) {
        FrameSink sink;
        auto stream = startStream(service, {sources[i % 3], {}, 60}, sink);
        ASSERT_TRUE(stream) << stream.error().description;
        ASSERT_TRUE(sink.waitForAnyFrame()) << "pin " << i << " showed nothing";
        (*stream)->stop();
    };

    for (int i = 0; i < 30; ++i) {
        pinAndClose(i);
    }
    ResourceCounts baseline;
    // Settled: the last stop's releases have reached the server.
    ASSERT_TRUE(display.waitUntil([&] {
        const auto now = serverResources(display);
        const bool same = now == baseline;
        baseline = now;
        return same;
    }));
    const long residentBefore = residentKilobytes();

    for (int i = 0; i < 1000; ++i) {
        pinAndClose(i);
        if (HasFatalFailure()) {
            return;
        }
    }

    ResourceCounts after;
    const bool returned = display.waitUntil([&] {
        after = serverResources(display);
        return after == baseline;
    });
    EXPECT_TRUE(returned) << "before: " << describe(baseline) << "\nafter:  " << describe(after);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory in quarantine (256 MB by default), so the resident
    // size says nothing here; its leak check at exit finds frames that were never freed.
    static_cast<void>(residentBefore);
#else
    // One frame kept per pin would be over 100 MB; allocator slack is a few.
    EXPECT_LT(residentKilobytes() - residentBefore, 16 * 1024);
#endif
}

} // namespace
} // namespace quillet::e2e
