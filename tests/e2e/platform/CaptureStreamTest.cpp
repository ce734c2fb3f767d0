// Live capture against a real X server and window manager: what the frames show, how they
// follow the window (colour, size, minimising, destruction), the frame-rate throttle, region
// crops, display regions without our own windows, and the reads without shared memory.
#include "platform/x11/capture/X11CaptureService.h"
#include "tests/e2e/harness/CapturedStderr.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"
#include "tests/e2e/platform/CaptureFrames.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;

// Runs X11CaptureService streams against windows of helper client processes and checks the frames,
// states and side effects they produce. Each test starts clients of a known solid colour and size
// and starts a stream through the fixture's start, which records a failure instead of aborting. It
// then changes the client with setColor, xdotool or direct drawing and waits on a FrameSink for a
// frame that meets a pixel or size condition. The fixture also reads window geometry from the
// server, the client area and the window manager's frame in root coordinates, paints into other
// clients' windows and activates windows. The three colours are 0xRRGGBB values as passed to the
// clients' --color and compared by hasColour.
constexpr std::uint32_t red = 0xff0000;
constexpr std::uint32_t green = 0x00ff00;
constexpr std::uint32_t blue = 0x0000ff;

class CaptureStreamTest : public ::testing::Test {
protected:
    // A new service per test, so no stream or state carries over; a failed create ends the test
    // here.
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
        auto created = X11CaptureService::create();
        ASSERT_TRUE(created) << created.error().description;
        service = std::move(*created);
    }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT can only return from void functions;
    // callers get a null stream on failure and check it themselves.
    std::shared_ptr<CaptureStream> start(CaptureConfiguration configuration, FrameSink& sink) {
        auto started = startStream(*service, std::move(configuration), sink);
        EXPECT_TRUE(started) << started.error().description;
        return started ? *started : nullptr;
    }

    // The client's inside, in root coordinates, as the server has it.
    Rect rootRect(xcb_window_t window) {
        xcb_connection_t* c = display.connection();
        auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        // Translating the window's origin to the root gives the inside's top-left corner on
        // screen, and the geometry reply gives its size.
        auto* place = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window, display.root(), 0, 0), nullptr);
        Rect result;
        // If either request fails, the default Rect is returned.
        if (geometry && place) {
            result = {double(place->dst_x), double(place->dst_y), double(geometry->width),
                      double(geometry->height)};
        }
        std::free(geometry);
        std::free(place);
        return result;
    }

    // The window manager's frame around the client, without its X border, in root
    // coordinates: what the window list reports as the window's frame.
    Rect frameRect(xcb_window_t window) {
        // The top-level ancestor is taken as the window manager's frame; without one, an empty
        // Rect comes back.
        const auto top = display.topLevelAncestor(window);
        if (!top) {
            return {};
        }
        xcb_connection_t* c = display.connection();
        auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, *top), nullptr);
        Rect result;
        if (geometry) {
            // X places a window at its outer corner, border included, while width and height
            // exclude the border, so adding border_width once gives the inside of the frame.
            result = {double(geometry->x + geometry->border_width),
                      double(geometry->y + geometry->border_width), double(geometry->width),
                      double(geometry->height)};
        }
        std::free(geometry);
        return result;
    }

    // Paints `rgb` into a rectangle of another client's window from the test's connection; it
    // stays there until that client repaints.
    void paint(xcb_window_t window, std::uint32_t rgb, xcb_rectangle_t area) {
        xcb_connection_t* c = display.connection();
        // A graphics context is made for this single fill and freed at once; the round trip makes
        // the paint reach the server before the test waits for frames.
        const xcb_gcontext_t gc = xcb_generate_id(c);
        xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND, &rgb);
        xcb_poly_fill_rectangle(c, window, gc, 1, &area);
        xcb_free_gc(c, gc);
        display.roundTrip();
    }

    void activate(xcb_window_t window) {
        // --sync makes xdotool return only once the window is active, so the next step sees the
        // new stacking.
        auto result = runCommand({"xdotool", "windowactivate", "--sync", std::to_string(window)});
        ASSERT_EQ(result.exitCode, 0) << "xdotool windowactivate failed";
    }

    XTestDisplay display;
    std::unique_ptr<X11CaptureService> service;
};

TEST_F(CaptureStreamTest, FramesShowTheClientAloneAndFollowItsColour) {
    auto client = TestClient::start(display, {"--color", "ff0000", "--size", "400x300"});
    FrameSink sink;
    auto stream = start({WindowCaptureSource{client.window()}, {}, 30}, sink);
    ASSERT_TRUE(stream);

    // The client's own size: no title bar, frame or X border in the picture.
    auto first = sink.waitForFrame([](const CapturedFrame& f) { return isUniformly(f, red); });
    ASSERT_TRUE(first) << "no all-red frame arrived";
    // 400x300 is exactly the client size asked for, so anything captured around the client area
    // would fail these checks.
    EXPECT_EQ(first->image.width, 400);
    EXPECT_EQ(first->image.height, 300);
    // The first frame delivered carries sequence 1, so the all-red frame must be the very first
    // one.
    EXPECT_EQ(first->sequence, 1u);
    // QImage's RGB32 takes the unused byte as opaque alpha.
    EXPECT_EQ(first->image.pixel(10, 10) >> 24, 0xffu);

    client.setColor(display, "00ff00");
    auto recoloured =
        sink.waitForFrame([](const CapturedFrame& f) { return isUniformly(f, green); });
    ASSERT_TRUE(recoloured) << "the colour change did not reach a frame";
    // Later frames carry a higher sequence.
    EXPECT_GT(recoloured->sequence, first->sequence);
}

TEST_F(CaptureStreamTest, AnUnchangedWindowSendsNothingAndIsStill) {
    auto client = TestClient::start(display, {"--color", "0000ff", "--size", "200x150"});
    FrameSink sink;
    auto stream = start({WindowCaptureSource{client.window()}, {}, 60}, sink);
    ASSERT_TRUE(sink.waitForFrame([](const CapturedFrame& f) { return isUniformly(f, blue); }));
    // The client repaints once more when the capture's redirect exposes it; that is a change.
    // After it, with nothing drawn, nothing may come at all (a polling capture would send a
    // frame every 17 ms here).
    int settled = 0;
    // Drains the repaint frames: each frame arriving within 300 ms counts, and the loop ends after
    // a 300 ms gap or at the tenth frame.
    while (sink.waitForAnyFrame(300ms) && ++settled < 10) {
    }
    // Ten frames without a 300 ms gap means the stream never went quiet.
    ASSERT_LT(settled, 10) << "frames keep coming from a window that does not change";
    sink.skipReceived();
    // With the cursor past everything received, a full second must pass without any frame at all.
    EXPECT_FALSE(sink.waitForAnyFrame(1s)) << "a window that does not change sent a frame";
    EXPECT_EQ(stream->activity(), CaptureActivity::still);
}

TEST_F(CaptureStreamTest, ResizingMidCaptureKeepsFramesComingAtTheNewSize) {
    auto client = TestClient::start(display, {"--color", "ff0000", "--size", "300x200"});
    FrameSink sink;
    auto stream = start({WindowCaptureSource{client.window()}, {}, 30}, sink);
    ASSERT_TRUE(sink.waitForAnyFrame());

    // Resizes through xdotool; --sync waits until the new size has taken effect.
    auto resized = runCommand(
        {"xdotool", "windowsize", "--sync", std::to_string(client.window()), "500", "260"});
    ASSERT_EQ(resized.exitCode, 0);
    // Size and colour are checked together, so a frame at the new size that is not yet repainted
    // is passed over.
    auto larger = sink.waitForFrame([](const CapturedFrame& f) {
        return f.image.width == 500 && f.image.height == 260 && isUniformly(f, red);
    });
    EXPECT_TRUE(larger) << "no frame at the new size";

    // And again, smaller, while the picture keeps changing.
    runCommand({"xdotool", "windowsize", "--sync", std::to_string(client.window()), "120", "90"});
    // The second resize's exit code is unchecked; the colour change gives new content, and only a
    // green 120x90 frame passes.
    client.setColor(display, "00ff00");
    EXPECT_TRUE(sink.waitForFrame([](const CapturedFrame& f) {
        return f.image.width == 120 && f.image.height == 90 && isUniformly(f, green);
    })) << "no frame at the second size";
}

TEST_F(CaptureStreamTest, ADestroyedWindowEndsTheStreamWithNotFoundAndNothingPrinted) {
    // An animating client keeps frames flowing, so the stream is busy when the window disappears.
    auto client = TestClient::start(
        display, {"--color", "ff0000", "--size", "200x200", "--fps", "60", "--animate"});
    FrameSink sink;
    // Captures this process's standard error from here until finish() below.
    CapturedStderr output;
    auto stream = start({WindowCaptureSource{client.window()}, {}, 60}, sink);
    ASSERT_TRUE(sink.waitForAnyFrame());

    // Stopping the client process takes its window away while the stream is running.
    client.processHandle().stop();
    auto error = sink.waitForError();
    ASSERT_TRUE(error) << "no error after the window was destroyed";
    EXPECT_EQ(error->code, ErrorCode::notFound);
    // Frame count at the error; it must not change in the next 200 ms, and the error must have
    // come once.
    const std::size_t framesAtError = sink.frameCount();
    EXPECT_EQ(stream->activity(), CaptureActivity::stopped);

    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(sink.frameCount(), framesAtError) << "a frame came after the error";
    EXPECT_EQ(sink.errorCount(), 1u);
    stream->stop();
    // The loss of the window may reach the test only through the error handler; nothing may be
    // printed.
    EXPECT_EQ(output.finish(), "");
}

TEST_F(CaptureStreamTest, ReadsWithoutSharedMemoryShowTheSamePicture) {
    // A separate service whose streams do not use shared memory; it lives only in this test.
    auto created = X11CaptureService::create({}, X11CaptureOptions{.useSharedMemory = false});
    ASSERT_TRUE(created);
    auto client = TestClient::start(display, {"--color", "00ff00", "--size", "320x240"});
    FrameSink sink;
    auto started = startStream(**created, {WindowCaptureSource{client.window()}, {}, 30}, sink);
    ASSERT_TRUE(started);
    auto frame = sink.waitForFrame([](const CapturedFrame& f) { return isUniformly(f, green); });
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->image.width, 320);
    // The stream reports the plain read path, so the pictures checked here came through it.
    EXPECT_EQ((*started)->readPath(), CaptureReadPath::plain);

    client.setColor(display, "0000ff");
    EXPECT_TRUE(sink.waitForFrame([](const CapturedFrame& f) { return isUniformly(f, blue); }));
}

TEST_F(CaptureStreamTest, WindowRegionsShowTheirShareOfTheListedFrame) {
    auto client = TestClient::start(display, {"--color", "ff0000", "--size", "400x200"});
    // Regions are fractions of the frame the window list reports (decorations included),
    // which is where the user draws them; here they are placed on the client's pixels.
    const Rect frame = frameRect(client.window());
    const Rect inside = rootRect(client.window());
    ASSERT_TRUE(frame.contains(inside));
    // Turns a rectangle in client pixels into fractions of the frame. Example: a frame at (100,
    // 80) sized 404x226 with the inside at (102, 102) makes share(200, 0, 200, 200) = (202/404,
    // 22/226, 200/404, 200/226), about (0.5, 0.097, 0.495, 0.885).
    auto share = [&](double x, double y, double width, double height) {
        return Rect{(inside.x - frame.x + x) / frame.width, (inside.y - frame.y + y) / frame.height,
                    width / frame.width, height / frame.height};
    };
    struct Case {
        const char* name;
        Rect relative;
        int width;
        int height;
        // Where the frame turns from red to blue, in frame pixels (-1: all red, 0: all blue).
        int blueFrom;
    };
    // The paint below turns client columns 200 to 399 blue. The left half therefore stays red and
    // the right half turns blue, while the straddling crop starts at client column 100 and turns
    // blue at its own column 100.
    const Case cases[] = {
        {"left half", share(0, 0, 200, 200), 200, 200, -1},
        {"right half", share(200, 0, 200, 200), 200, 200, 0},
        {"straddling the middle", share(100, 100, 200, 50), 200, 50, 100},
    };
    // Each sink is on the heap so its address stays fixed while the vector grows; the stream's
    // handlers hold a pointer to it.
    std::vector<std::pair<std::unique_ptr<FrameSink>, std::shared_ptr<CaptureStream>>> streams;
    for (const Case& c : cases) {
        auto sink = std::make_unique<FrameSink>();
        auto stream =
            start({WindowRegionCaptureSource{client.window(), c.relative}, {}, 30}, *sink);
        ASSERT_TRUE(sink->waitForAnyFrame()) << c.name;
        streams.emplace_back(std::move(sink), std::move(stream));
    }
    // The right half turns blue, drawn from outside the client (it stays until it repaints).
    paint(client.window(), blue, {200, 0, 200, 200});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Fractions may widen the crop by a pixel at an edge; the inside must be exact.
        auto frameSeen = streams[i].first->waitForFrame([&](const CapturedFrame& f) {
            // A crop may come out one pixel larger or smaller than asked in either direction.
            if (std::abs(f.image.width - c.width) > 1 || std::abs(f.image.height - c.height) > 1) {
                return false;
            }
            // A one-pixel margin on every side is skipped, so rows 1 to height-2 are checked,
            // where edge rounding cannot bring in neighbouring pixels.
            const int h = c.height - 2;
            if (c.blueFrom < 0) {
                return bool(hasColour(f.image, red, 1, 1, c.width - 2, h));
            }
            if (c.blueFrom == 0) {
                return bool(hasColour(f.image, blue, 1, 1, c.width - 2, h));
            }
            // For the straddling case (blueFrom 100, width 200), red is checked in columns 1 to 98
            // and blue in columns 101 to 198, leaving the two columns at the boundary unchecked.
            return hasColour(f.image, red, 1, 1, c.blueFrom - 2, h) &&
                   hasColour(f.image, blue, c.blueFrom + 1, 1, c.width - c.blueFrom - 2, h);
        });
        EXPECT_TRUE(frameSeen) << c.name;
    }

    FrameSink partSink;
    // A region reaching past the frame's right and bottom edges is clipped to the part inside it,
    // the lower-right quarter.
    auto part =
        start({WindowRegionCaptureSource{client.window(), Rect{0.5, 0.5, 1, 1}}, {}, 30}, partSink);
    auto partFrame = partSink.waitForAnyFrame();
    ASSERT_TRUE(partFrame) << "a region partly outside the window shows nothing";
    // Half of the listed frame's size, within a pixel.
    EXPECT_NEAR(partFrame->image.width, frame.width / 2, 1);
    EXPECT_NEAR(partFrame->image.height, frame.height / 2, 1);

    FrameSink outsideSink;
    // A region starting beyond the frame's right edge holds no pixels; it must start without error
    // yet send nothing within 300 ms.
    auto outside = start({WindowRegionCaptureSource{client.window(), Rect{1.2, 0, 0.5, 1}}, {}, 30},
                         outsideSink);
    EXPECT_FALSE(outsideSink.waitForAnyFrame(300ms)) << "a region outside the window sent a frame";
}

TEST_F(CaptureStreamTest, OutputSizeScalesTheFrameAndAveragesColours) {
    auto client = TestClient::start(display, {"--color", "ff0000", "--size", "400x200"});
    FrameSink sink;
    auto stream = start({WindowCaptureSource{client.window()}, Size{100, 50}, 30}, sink);
    ASSERT_TRUE(sink.waitForAnyFrame());
    // One-pixel columns alternating red and blue shrink to a purple that has both.
    for (std::uint16_t x = 0; x < 400; x += 2) {
        // Blue one-pixel columns at every even x from 0 to 398 leave the odd columns red; each
        // paint makes its own round trip, 200 in all.
        paint(client.window(), blue, {std::int16_t(x), 0, 1, 200});
    }
    // At 100x50 each output pixel covers four columns, two red and two blue, so averaging gives
    // about half of each channel. Requiring both channels above 0x60 passes over the all-red
    // frames from before the painting.
    auto frame = sink.waitForFrame([](const CapturedFrame& f) {
        const std::uint32_t p = f.image.pixel(50, 25) & 0xffffff;
        return f.image.width == 100 && f.image.height == 50 && (p >> 16) > 0x60 &&
               (p & 0xff) > 0x60;
    });
    ASSERT_TRUE(frame) << "no averaged frame at 100x50";
    const std::uint32_t middle = frame->image.pixel(50, 25) & 0xffffff;
    // Half of 255 is 127.5; 16 levels allow for rounding in the averaging.
    EXPECT_NEAR(double(middle >> 16), 127.5, 16.0);
    EXPECT_NEAR(double(middle & 0xff), 127.5, 16.0);

    // Changing only the output size must bring a frame at that size, even though nothing in the
    // window changed.
    stream->setOutputSize(Size{40, 20});
    EXPECT_TRUE(sink.waitForFrame([](const CapturedFrame& f) {
        return f.image.width == 40 && f.image.height == 20;
    })) << "a new output size did not bring a frame of that size for an unchanged window";
}

TEST_F(CaptureStreamTest, FramesFitTheBoxKeepingTheShapeAndASecondSizeComesFromTheSameGrab) {
    auto client = TestClient::start(display, {"--color", "ff0000", "--size", "400x200"});
    FrameSink sink;
    auto stream =
        start({WindowCaptureSource{client.window()}, Size{300, 300}, 30, Size{40, 40}}, sink);
    ASSERT_TRUE(stream);
    auto frame = sink.waitForFrame([](const CapturedFrame& f) { return isUniformly(f, red); });
    ASSERT_TRUE(frame);
    // The 400x200 window fitted into 300x300 takes the smaller factor, 300/400 = 0.75, giving
    // 300x150; in the 40x40 box the factor is 40/400 = 0.1, giving 40x20.
    EXPECT_EQ(frame->image.width, 300) << "the width limits a 2:1 window in a square box";
    EXPECT_EQ(frame->image.height, 150);
    ASSERT_FALSE(frame->secondaryImage.isNull());
    EXPECT_EQ(frame->secondaryImage.width, 40);
    EXPECT_EQ(frame->secondaryImage.height, 20);
    EXPECT_TRUE(hasColour(frame->secondaryImage, red));

    client.setColor(display, "0000ff");
    // Both images must show the new colour in one frame, so the second image cannot be left over
    // from an earlier grab.
    auto both = sink.waitForFrame([](const CapturedFrame& f) {
        return isUniformly(f, blue) && !f.secondaryImage.isNull() &&
               hasColour(f.secondaryImage, blue);
    });
    EXPECT_TRUE(both) << "the two sizes are not of one grab";

    // No second size any more.
    stream->setOutputSizes(Size{100, 100}, {});
    // 100x100 fits the 2:1 window at 100x50; with an empty second size, the secondary image is
    // null.
    auto single = sink.waitForFrame(
        [](const CapturedFrame& f) { return f.image.width == 100 && f.image.height == 50; });
    ASSERT_TRUE(single);
    EXPECT_TRUE(single->secondaryImage.isNull());
    // The fixture's service read all of these frames through shared memory.
    EXPECT_EQ(stream->readPath(), CaptureReadPath::sharedMemory);
}

// Bytes of this process's System V shared memory mappings: the capture's segments.
std::size_t sharedSegmentBytes() {
    // Sums the sizes of every mapping in /proc/self/maps whose line names /SYSV, taking each
    // line's hexadecimal start-end range: a line starting 7f0000000000-7f0000001000 adds 0x1000,
    // 4096 bytes. Any System V segment of this process counts, not only this stream's.
    std::ifstream maps("/proc/self/maps");
    std::size_t total = 0;
    for (std::string line; std::getline(maps, line);) {
        if (line.find("/SYSV") == std::string::npos) {
            continue;
        }
        const std::size_t dash = line.find('-');
        const std::size_t space = line.find(' ');
        total += std::stoull(line.substr(dash + 1, space - dash - 1), nullptr, 16) -
                 std::stoull(line.substr(0, dash), nullptr, 16);
    }
    return total;
}

TEST_F(CaptureStreamTest, TheSharedSegmentShrinksWhenTheWindowBecomesFarSmaller) {
    auto client = TestClient::start(display, {"--color", "ff0000", "--size", "1600x1000"});
    FrameSink sink;
    auto stream = start({WindowCaptureSource{client.window()}, Size{320, 200}, 30}, sink);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(sink.waitForFrame([](const CapturedFrame& f) { return isUniformly(f, red); }));
    // A segment for the full 1600x1000 grab at four bytes per pixel, 6,400,000 bytes, even though
    // frames are scaled down to 320x200.
    EXPECT_GE(sharedSegmentBytes(), std::size_t(1600) * 1000 * 4);

    auto resized = runCommand(
        {"xdotool", "windowsize", "--sync", std::to_string(client.window()), "160", "100"});
    ASSERT_EQ(resized.exitCode, 0);
    client.setColor(display, "00ff00");
    ASSERT_TRUE(sink.waitForFrame([](const CapturedFrame& f) { return isUniformly(f, green); }));
    // At 160x100 the grab needs 64,000 bytes; a bound of 262,144 is far below 6,400,000, so the
    // large segment must have been released.
    EXPECT_LE(sharedSegmentBytes(), std::size_t(256) * 1024)
        << "the segment of the large window was kept";

    // Large again: a segment of that size again, and frames as before.
    runCommand(
        {"xdotool", "windowsize", "--sync", std::to_string(client.window()), "1600", "1000"});
    // The resize back is not checked directly; the blue frame and the segment size show that it
    // took effect.
    client.setColor(display, "0000ff");
    ASSERT_TRUE(sink.waitForFrame([](const CapturedFrame& f) { return isUniformly(f, blue); }));
    EXPECT_GE(sharedSegmentBytes(), std::size_t(1600) * 1000 * 4);
    EXPECT_EQ(stream->readPath(), CaptureReadPath::sharedMemory);
}

TEST_F(CaptureStreamTest, TheFrameRateLimitsFramesOfAnAnimatingWindow) {
    // The client animates at 30 frames per second while the stream asks for 5.
    auto client = TestClient::start(
        display, {"--color", "ff0000", "--size", "300x200", "--fps", "30", "--animate"});
    FrameSink sink;
    auto stream = start({WindowCaptureSource{client.window()}, {}, 5}, sink);
    ASSERT_TRUE(sink.waitForAnyFrame());
    sink.skipReceived();
    // skipReceived leaves the count unchanged; the counts before and after the sleep give the
    // frames delivered in those two seconds.
    const std::size_t before = sink.frameCount();
    std::this_thread::sleep_for(2s);
    const std::size_t delivered = sink.frameCount() - before;
    // About 10 at 5 fps; far from the client's 60.
    EXPECT_GE(delivered, 6u);
    EXPECT_LE(delivered, 13u);

    stream->setFrameRate(30);
    const std::size_t atChange = sink.frameCount();
    std::this_thread::sleep_for(1s);
    // At 30 per second, one second should bring about 30 frames; 15 is the minimum accepted, and
    // the client's own rate caps the count.
    EXPECT_GE(sink.frameCount() - atChange, 15u) << "raising the rate did not raise the frames";
}

TEST_F(CaptureStreamTest, AMinimisedWindowStallsAndComesBack) {
    auto client = TestClient::start(display, {"--color", "ff0000", "--size", "300x200"});
    FrameSink sink;
    auto stream = start({WindowCaptureSource{client.window()}, {}, 30}, sink);
    ASSERT_TRUE(sink.waitForAnyFrame());

    // Minimising must leave the stream stalled, neither ended nor reporting an error.
    display.iconify(client.window());
    ASSERT_TRUE(display.waitUntil([&] { return stream->activity() == CaptureActivity::stalled; }))
        << "a minimised window's stream is not stalled";
    EXPECT_EQ(sink.errorCount(), 0u) << "minimising is not an error";

    sink.skipReceived();
    // Activating restores the window, and the colour change then gives the stream new content to
    // send; only frames after skipReceived count.
    activate(client.window());
    client.setColor(display, "00ff00");
    EXPECT_TRUE(sink.waitForFrame([](const CapturedFrame& f) { return isUniformly(f, green); }))
        << "frames did not come back after the window was restored";
    EXPECT_NE(stream->activity(), CaptureActivity::stalled);
}

TEST_F(CaptureStreamTest, DisplayRegionsLeaveOutExcludedWindows) {
    auto below = TestClient::start(display, {"--color", "ff0000", "--size", "600x400", "--pos",
                                             "100,100", "--title", "Below"});
    auto panel = TestClient::start(
        display, {"--color", "00ff00", "--size", "160x100", "--pos", "300,250", "--title", "Ours"});
    activate(panel.window());
    const Rect panelRect = rootRect(panel.window());
    // The region is the panel grown by 40 pixels on every side, as the offsets below assume, and
    // it must lie wholly inside the red window below.
    const Rect region = panelRect.insetBy(-40, -40);
    ASSERT_TRUE(rootRect(below.window()).contains(region)) << "the windows are not where expected";
    // The panel's centre in region coordinates: the 40-pixel margin plus half of the panel's
    // 160x100, giving (120, 90).
    const int px = int(panelRect.x - region.x) + 80;
    const int py = int(panelRect.y - region.y) + 50;

    FrameSink plainSink;
    auto plain = start({DisplayRegionCaptureSource{1, region, {}}, {}, 30}, plainSink);
    // Without exclusion the green panel must show at its centre, and the frame has the region's
    // size with no scaling.
    auto seen = plainSink.waitForFrame(
        [&](const CapturedFrame& f) { return (f.image.pixel(px, py) & 0xffffff) == green; });
    ASSERT_TRUE(seen) << "without exclusion the panel is in the picture";
    EXPECT_EQ(seen->image.width, int(region.width));
    EXPECT_EQ(seen->image.height, int(region.height));

    FrameSink sink;
    // The excluded panel is replaced by what lies beneath it, so every pixel must show the red of
    // the window below.
    auto excluding = start({DisplayRegionCaptureSource{1, region, {panel.window()}}, {}, 30}, sink);
    EXPECT_TRUE(sink.waitForFrame([](const CapturedFrame& f) { return isUniformly(f, red); }))
        << "the excluded panel (or its frame) shows in the picture";

    // What changes under the panel still reaches the picture.
    sink.skipReceived();
    // The window below turns blue, including the part under the panel, and the whole frame must
    // follow.
    below.setColor(display, "0000ff");
    EXPECT_TRUE(sink.waitForFrame([](const CapturedFrame& f) { return isUniformly(f, blue); }));
}

TEST_F(CaptureStreamTest, FramesOfThePresentationsSizeArePutIntoItsWindowWithThePatches) {
    auto source = TestClient::start(
        display, {"--color", "ff0000", "--size", "200x150", "--pos", "40,40", "--title", "Source"});
    auto shown = TestClient::start(display, {"--color", "00ff00", "--size", "300x200", "--pos",
                                             "500,300", "--title", "Shown"});
    FrameSink sink;
    auto stream = start({WindowCaptureSource{source.window()}, {}, 30}, sink);
    ASSERT_TRUE(sink.waitForFrame([](const CapturedFrame& f) { return isUniformly(f, red); }));
    const Rect at = rootRect(shown.window());
    // Reads the screen at (x, y) measured from the point 10, 20 inside the shown window, where the
    // presentation places frames; a failed read gives a value that matches none of the colours
    // here.
    const auto screenAt = [&](int x, int y) {
        return display.pixelAt(int(at.x) + 10 + x, int(at.y) + 20 + y).value_or(0xdeadbeef);
    };

    // Its first two pixels cut to blue, the third kept at half.
    auto patches = std::make_shared<FramePatches>(
        FramePatches{{0, 0, {0, 0, 128}, {0xff0000ffu, 0xff0000ffu, 0xff000000u}}});
    // Frames are put into the shown window at (10, 20), but only when they are 200x150, the
    // source's size, with the patches applied. 7 identifies this presentation and comes back as
    // presentedUnder in each frame it put.
    stream->setPresentation(FramePresentation{shown.window(), 10, 20, 200, 150, patches, 7});
    source.setColor(display, "ffff00");
    auto put = sink.waitForFrame(
        [](const CapturedFrame& f) { return f.presentedUnder == 7 && isUniformly(f, 0xffff00); });
    ASSERT_TRUE(put) << "no frame was put into the window";
    EXPECT_EQ(screenAt(0, 0), blue);
    EXPECT_EQ(screenAt(1, 0), blue);
    // The third pixel, kept at half, shows the yellow at about half in red and green.
    EXPECT_EQ(screenAt(2, 0), 0x808000u);
    EXPECT_EQ(screenAt(100, 75), 0xffff00u);
    EXPECT_EQ(screenAt(199, 149), 0xffff00u);
    // Pixels just right and just left of the 200-pixel-wide area keep the shown window's green.
    EXPECT_EQ(screenAt(200, 75), green) << "nothing beyond the frame";
    EXPECT_EQ(screenAt(-1, 75), green);

    // Frames of another size are not put, nor any frame once it is withdrawn.
    stream->setPresentation(FramePresentation{shown.window(), 10, 20, 100, 100, patches, 8});
    source.setColor(display, "ff00ff");
    auto other = sink.waitForFrame([](const CapturedFrame& f) { return isUniformly(f, 0xff00ff); });
    ASSERT_TRUE(other);
    EXPECT_EQ(other->presentedUnder, 0u);
    stream->setPresentation(std::nullopt);
    source.setColor(display, "0000ff");
    auto withdrawn = sink.waitForFrame([](const CapturedFrame& f) { return isUniformly(f, blue); });
    ASSERT_TRUE(withdrawn);
    EXPECT_EQ(withdrawn->presentedUnder, 0u);
    // Withdrawing stops the putting but leaves the last picture put in the shown window.
    EXPECT_EQ(screenAt(100, 75), 0xffff00u) << "the last frame put is still there";
}

TEST_F(CaptureStreamTest, AWindowThatGoesAwayIsNoLongerDrawnIntoAndNothingIsPrinted) {
    auto source = TestClient::start(display, {"--color", "ff0000", "--size", "120x90"});
    auto shown = TestClient::start(display, {"--color", "00ff00", "--size", "200x200"});
    FrameSink sink;
    CapturedStderr output;
    auto stream = start({WindowCaptureSource{source.window()}, {}, 30}, sink);
    ASSERT_TRUE(sink.waitForFrame([](const CapturedFrame& f) { return isUniformly(f, red); }));
    // A presentation without patches, identified as 1, into the second client's window at its
    // top-left corner.
    stream->setPresentation(FramePresentation{shown.window(), 0, 0, 120, 90, nullptr, 1});
    source.setColor(display, "0000ff");
    ASSERT_TRUE(sink.waitForFrame([](const CapturedFrame& f) { return f.presentedUnder == 1; }));

    // Stopping the shown client destroys the window that frames are put into.
    shown.processHandle().stop();
    // The first put after it went fails on the server; the frames after it are not put.
    for (const char* colour : {"ff0000", "00ff00", "0000ff", "ffffff"}) {
        // Four changes 50 ms apart, so several frames come after the window has gone.
        source.setColor(display, colour);
        std::this_thread::sleep_for(50ms);
    }
    auto last = sink.waitForFrame([](const CapturedFrame& f) { return isUniformly(f, 0xffffff); });
    ASSERT_TRUE(last) << "frames stopped coming";
    // The last frame was not put, yet the stream keeps running: losing the presentation target
    // does not stop capture.
    EXPECT_EQ(last->presentedUnder, 0u);
    EXPECT_NE(stream->activity(), CaptureActivity::stopped);
    stream->stop();
    // The server's failure for the first put after the window went must not be printed.
    EXPECT_EQ(output.finish(), "");
}

TEST_F(CaptureStreamTest, ThumbnailsFitTheSizeAndKeepTheShape) {
    auto client = TestClient::start(display, {"--color", "0000ff", "--size", "400x200"});
    std::promise<Result<PixelImage>> done;
    auto answer = done.get_future();
    // 400x200 fitted into 100x100 takes the factor 0.25, giving 100x50.
    service->thumbnail(client.window(), Size{100, 100},
                       [&](Result<PixelImage> r) { done.set_value(std::move(r)); });
    ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
    auto picture = answer.get();
    ASSERT_TRUE(picture) << picture.error().description;
    EXPECT_EQ(picture->width, 100);
    EXPECT_EQ(picture->height, 50);
    EXPECT_TRUE(hasColour(*picture, blue));

    std::promise<Result<PixelImage>> goneDone;
    auto gone = goneDone.get_future();
    // An id the test expects no window to have; the thumbnail must complete with notFound rather
    // than time out.
    service->thumbnail(0x1fffffe, Size{100, 100},
                       [&](Result<PixelImage> r) { goneDone.set_value(std::move(r)); });
    ASSERT_EQ(gone.wait_for(10s), std::future_status::ready);
    auto missing = gone.get();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ErrorCode::notFound);
}

TEST_F(CaptureStreamTest, StartingOnAWindowThatDoesNotExistFailsWithNotFound) {
    FrameSink sink;
    // Starting a stream on that same id must fail through the completion with notFound.
    auto started = startStream(*service, {WindowCaptureSource{0x1fffffe}, {}, 30}, sink);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().code, ErrorCode::notFound);
}

} // namespace
} // namespace quillet::e2e
