// The test client and the harness's pixel read-back, which the capture tests rely on: the
// window shows its colour on screen and takes a new one on request.
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

namespace quillet::e2e {
namespace {

TEST(TestClientTest, PaintsItsColourAndChangesItOnRequest) {
    XTestDisplay display;
    ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
    auto client = TestClient::start(display, {"--color", "ff0000", "--size", "200x100", "--pos",
                                              "300,300", "--title", "Colours"});
    auto frame = display.outerFrame(client.window());
    ASSERT_TRUE(frame);
    const int x = int(frame->midX());
    const int y = int(frame->maxY()) - 30;
    EXPECT_TRUE(display.waitUntil([&] { return display.pixelAt(x, y) == 0xff0000u; }));
    for (const char* rgb : {"0000ff", "12ab34"}) {
        client.setColor(display, rgb);
        const auto expected = std::uint32_t(std::stoul(rgb, nullptr, 16));
        EXPECT_TRUE(display.waitUntil([&] { return display.pixelAt(x, y) == expected; }))
            << "colour " << rgb;
    }
}

} // namespace
} // namespace quillet::e2e
