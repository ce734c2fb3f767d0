/*
 * Checks how AvailabilityReport::of turns the services that were made and the gaps found into the
 * working services and a merged gap list, and how explanation and explanations turn gaps into
 * messages for the user. A gap whose last flag is true is a limit: its services keep working,
 * while a gap without it removes them. Gaps with the same cause and detail merge into one gap
 * naming all their services. Explanations drop repeated texts and gaps that have no text, and keep
 * the report's order.
 */
#include "core/availability/AvailabilityReport.h"
#include "core/availability/AvailabilityMessages.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quillet {
namespace {

using S = PlatformService;

// Every platform service, for reports in which nothing is missing from the start.
const std::vector<PlatformService> everything(allPlatformServices.begin(),
                                              allPlatformServices.end());

TEST(AvailabilityReportTest, AServiceWorksWhenItExistsAndNoGapTakesItAway) {
    // Capture is removed by the Composite gap, which is not a limit; the Wayland gap is a limit,
    // so the window list and window control stay; hot keys were never made, so their gap removes
    // nothing.
    const AvailabilityReport report = AvailabilityReport::of(
        {S::windowList, S::capture, S::windowControl, S::screens},
        {
            {GapCause::xExtension, "Composite", {S::capture}},
            {GapCause::waylandSession, "", {S::windowList, S::windowControl}, true},
            {GapCause::notInThisVersion, "", {S::hotKeys}},
        },
        false);

    // The expected order differs from the order passed in, so the services list does not keep
    // input order.
    EXPECT_EQ(report.services,
              (std::vector<PlatformService>{S::windowList, S::screens, S::windowControl}));
    EXPECT_FALSE(report.has(S::capture));
    EXPECT_TRUE(report.has(S::windowList)) << "a limit leaves the service working";
    EXPECT_FALSE(report.has(S::network)) << "a service that was not made does not work";
    EXPECT_TRUE(report.isWaylandSession());
    // False here, as is the third argument passed to of.
    EXPECT_FALSE(report.compositingManager);
    // A limit still shows among a service's gaps even though the service works.
    ASSERT_EQ(report.gapsOf(S::windowControl).size(), 1u);
    EXPECT_EQ(report.gapsOf(S::windowControl).front().cause, GapCause::waylandSession);
    EXPECT_TRUE(report.gapsOf(S::screens).empty());
}

TEST(AvailabilityReportTest, OneReasonFoundForSeveralServicesIsOneGapNamingThemAll) {
    const AvailabilityReport report = AvailabilityReport::of(
        everything,
        {
            {GapCause::windowManager, "", {S::windowList}},
            {GapCause::xExtension, "DAMAGE", {S::capture}},
            {GapCause::windowManager, "", {S::windowControl, S::windowList}},
            {GapCause::windowManager, "_NET_FRAME_EXTENTS", {S::windowControl}},
        },
        true);

    // The first and third gaps share a cause and an empty detail, so they merge at the first one's
    // place with windowList named once; the frame-extents gap has its own detail and stays
    // separate.
    ASSERT_EQ(report.gaps.size(), 3u);
    EXPECT_EQ(report.gaps[0],
              (AvailabilityGap{GapCause::windowManager, "", {S::windowList, S::windowControl}}));
    EXPECT_EQ(report.gaps[1].detail, "DAMAGE");
    EXPECT_EQ(report.gaps[2].detail, "_NET_FRAME_EXTENTS");
    // Both the merged gap and the frame-extents gap name windowControl.
    EXPECT_EQ(report.gapsOf(S::windowControl).size(), 2u);
    EXPECT_FALSE(report.isWaylandSession());
}

// An empty expected message means the gap is explained by no text at all.
struct ExplanationCase {
    AvailabilityGap gap;
    std::optional<LocalizedMessage> expected;
};

// The text depends on the cause, detail, services and limit flag together: a missing X extension
// reads one way when capture is lost, another when capture only costs more, and generically for
// other services; a detail fills the %@ slot.
TEST(AvailabilityMessagesTest, EachGapIsExplainedByWhatIsReallyMissing) {
    const ExplanationCase cases[] = {
        {{GapCause::xExtension, "Composite", {S::capture}},
         message("X 服务器未提供 %@ 扩展，无法捕获窗口画面。", "Composite")},
        {{GapCause::xExtension, "MIT-SHM", {S::capture}, true},
         message("X 服务器未提供 %@ 扩展：仍可捕获窗口画面，但会占用更多处理器时间。", "MIT-SHM")},
        {{GapCause::xExtension, "XInputExtension", {S::keyMonitor}},
         message("X 服务器未提供 %@ 扩展，部分功能无法使用。", "XInputExtension")},
        {{GapCause::windowManager, "", {S::windowList, S::windowControl}},
         message("没有运行支持 EWMH 的窗口管理器，无法列出、固定或移动其他窗口。")},
        {{GapCause::windowManager, "_NET_MOVERESIZE_WINDOW", {S::windowControl}},
         message("窗口管理器不支持 %@，部分窗口操作无法使用。", "_NET_MOVERESIZE_WINDOW")},
        {{GapCause::serverAccess, "", {S::capture, S::windowList}},
         message("与 X 服务器的连接已断开，无法捕获或控制窗口。")},
        {{GapCause::waylandSession, "", {S::windowList}, true},
         message("当前为 Wayland 会话：只能看到并移动 X11（XWayland）窗口。")},
        {{GapCause::startFailed, "no thread", {S::capture}},
         message("无法开始捕获：%@", "no thread")},
        {{GapCause::startFailed, "no thread", {S::applications}},
         message("部分功能无法启动：%@", "no thread")},
        {{GapCause::notInThisVersion, "", {S::hotKeys, S::loginItems}}, std::nullopt},
    };
    for (const ExplanationCase& c : cases) {
        // The enum is traced as its number so that a failing case can be told apart.
        SCOPED_TRACE(static_cast<int>(c.gap.cause));
        EXPECT_EQ(explanation(c.gap), c.expected);
    }
}

// The repeated Composite gap yields one text and the hot-keys gap none, so four gaps give two
// texts in first-seen order; the service filters keep only gaps naming that service, or any of the
// given set.
TEST(AvailabilityMessagesTest, AReportIsExplainedOnceForEachTextInOrder) {
    AvailabilityReport report;
    report.gaps = {
        {GapCause::notInThisVersion, "", {S::hotKeys}},
        {GapCause::xExtension, "Composite", {S::capture}},
        {GapCause::windowManager, "", {S::windowList, S::windowControl}},
        {GapCause::xExtension, "Composite", {S::capture}},
    };
    EXPECT_EQ(explanations(report),
              (std::vector<LocalizedMessage>{
                  message("X 服务器未提供 %@ 扩展，无法捕获窗口画面。", "Composite"),
                  message("没有运行支持 EWMH 的窗口管理器，无法列出、固定或移动其他窗口。"),
              }));
    EXPECT_EQ(explanations(report, S::windowControl),
              std::vector<LocalizedMessage>{
                  message("没有运行支持 EWMH 的窗口管理器，无法列出、固定或移动其他窗口。")});
    EXPECT_TRUE(explanations(report, S::hotKeys).empty());
    // What keeps windows from being pinned: either service missing, in report order.
    EXPECT_EQ(explanations(report, {S::windowList, S::capture}),
              (std::vector<LocalizedMessage>{
                  message("X 服务器未提供 %@ 扩展，无法捕获窗口画面。", "Composite"),
                  message("没有运行支持 EWMH 的窗口管理器，无法列出、固定或移动其他窗口。"),
              }));
    EXPECT_TRUE(explanations(report, {S::hotKeys, S::screens}).empty());
    // A report with no gaps explains nothing.
    EXPECT_TRUE(explanations(AvailabilityReport::of(everything, {}, true)).empty());
}

} // namespace
} // namespace quillet
