// The cursor locator's rings over the fake desktop.
#include "app/cursorlocator/CursorLocator.h"
#include "platform/fake/FakeDesktop.h"
#include "tests/app/catalog/MainThreadWait.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quillet {
namespace {

class CursorLocatorTest : public ::testing::Test {
protected:
    // Built on first use, so a test can set compositor or the pointer beforehand. The compositor
    // flag is read through the lambda, so changes made later still take effect.
    CursorLocator& locator() {
        if (!cursorLocator)
            cursorLocator = std::make_unique<CursorLocator>(CursorLocatorServices{
                *platform.screens, *platform.overlayWindows, platform.motionPreference.get(),
                [this] { return compositor; }});
        return *cursorLocator;
    }
    // Screen-space pointer from a window-server position (P = 900).
    void pointAt(Point p) { desktop.movePointer(Point{p.x, 900 - p.y}); }

    FakeDesktop desktop;
    Platform platform = desktop.makePlatform();
    bool compositor = true;
    std::unique_ptr<CursorLocator> cursorLocator;
};

TEST_F(CursorLocatorTest, ARingCentredOnThePointerThatTakesNoInputAndGoesAfterItsTime) {
    pointAt({700, 400});
    locator().show();
    ASSERT_EQ(locator().rings().size(), 1u);
    const CursorRingView& ring = *locator().rings().front();
    EXPECT_TRUE(ring.isVisible());
    // 92 points square and centred on the pointer: 700 - 46 = 654 and 400 - 46 = 354.
    EXPECT_EQ(ring.geometry(), QRect(654, 354, 92, 92));
    const WindowId window = WindowId(ring.winId());
    EXPECT_EQ(desktop.overlays().inputArea(window), std::vector<Rect>{})
        << "clicks pass through to whatever is below";
    EXPECT_EQ(desktop.overlays().visibleArea(window), std::nullopt);
    EXPECT_EQ(ring.ringScale(), 0.25) << "it starts at a quarter of its size";
    EXPECT_EQ(ring.ringOpacity(), 1.0);

    // Each ring removes itself when its time is over.
    ASSERT_TRUE(waitUntil([&] { return locator().rings().empty(); }));
    EXPECT_EQ(locator().rings().size(), 0u);
}

TEST_F(CursorLocatorTest, ItGrowsAndFadesWhileItShows) {
    locator().show();
    const CursorRingView& ring = *locator().rings().front();
    QTest::qWait(400);
    ASSERT_FALSE(locator().rings().empty());
    EXPECT_GT(ring.ringScale(), 0.25);
    EXPECT_LT(ring.ringOpacity(), 1.0);
    QTest::qWait(400);
    ASSERT_FALSE(locator().rings().empty());
    // Checked after 800 ms of waiting in all.
    EXPECT_EQ(ring.ringScale(), 1.0) << "full size after 0.7 s";
}

TEST_F(CursorLocatorTest, EachRequestShowsARingOfItsOwn) {
    pointAt({100, 100});
    locator().show();
    QTest::qWait(200);
    pointAt({5, 890});
    locator().show();
    ASSERT_EQ(locator().rings().size(), 2u);
    // Near the screen's corner it is partly off screen, not moved onto it.
    EXPECT_EQ(locator().rings().back()->geometry(), QRect(-41, 844, 92, 92));
    ASSERT_TRUE(waitUntil([&] { return locator().rings().size() == 1; }));
    EXPECT_EQ(locator().rings().front()->geometry().topLeft(), QPoint(-41, 844))
        << "the older ring went first";
}

TEST_F(CursorLocatorTest, WithoutACompositorOrWithReducedMotion) {
    compositor = false;
    locator().show();
    const CursorRingView& plain = *locator().rings().front();
    const auto outline = desktop.overlays().visibleArea(WindowId(plain.winId()));
    ASSERT_TRUE(outline && !outline->empty()) << "only the ring shows";
    for (const Rect& r : *outline)
        EXPECT_FALSE(r.contains(Point{46, 46})) << "the middle is cut away";
    QTest::qWait(300);
    EXPECT_EQ(plain.ringOpacity(), 1.0) << "a fade cannot show";
    EXPECT_NE(desktop.overlays().visibleArea(WindowId(plain.winId())), outline)
        << "the outline grows with the ring";

    // With reduced motion the ring shows at full size and opacity and stays that way, even with a
    // compositor.
    desktop.setReduceMotion(true);
    compositor = true;
    locator().show();
    const CursorRingView& still = *locator().rings().back();
    EXPECT_EQ(still.ringScale(), 1.0);
    QTest::qWait(300);
    EXPECT_EQ(still.ringScale(), 1.0);
    EXPECT_EQ(still.ringOpacity(), 1.0);
}

TEST_F(CursorLocatorTest, NoPointerNoRing) {
    // With no pointer position there is nothing to centre on, so show adds no ring.
    desktop.movePointer(std::nullopt);
    locator().show();
    EXPECT_TRUE(locator().rings().empty());
}

} // namespace
} // namespace quillet
