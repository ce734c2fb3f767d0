// The permission rows over the fake desktop: what they say is missing and why, how they
// follow the desktop, and what the two buttons do when a capability stays missing.
#include "app/permissions/PermissionModel.h"

#include "app/localization/L10n.h"
#include "platform/fake/FakeDesktop.h"
#include "tests/app/localization/LocalizationTestSupport.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace quillet {
namespace {

using namespace std::chrono_literals;

// makeModel() gives a model whose explanation hook records each alert and returns 0; tests that
// never make a request pass an empty hook instead.
class PermissionModelTest : public ::testing::Test {
protected:
    // English, so the rendered texts compared below hold.
    void SetUp() override { preferences.setLanguage("en"); }

    PermissionModel makeModel() {
        return PermissionModel(platform.permissions.get(), [this](const AlertContent& alert) {
            explanations.push_back(alert);
            return 0;
        });
    }

    FakeDesktop desktop;
    Platform platform = desktop.makePlatform();
    test::ScopedPreferences preferences;
    std::vector<AlertContent> explanations;
};

TEST_F(PermissionModelTest, RowsSayWhatIsGrantedAndWhyTheRestIsMissing) {
    desktop.refuseScreenCapture({MissingCapability::xExtension, "Composite"});
    // No explanation hook, since this test only reads the rows.
    PermissionModel model(platform.permissions.get(), {});

    // There are two rows with capture first; row(kind) looks a row up by its kind.
    ASSERT_EQ(model.rows().size(), 2u);
    const PermissionRow& capture = model.rows()[0];
    EXPECT_EQ(capture.kind, PermissionKind::screenCapture);
    EXPECT_FALSE(capture.granted);
    // Reasons are message keys with their arguments; L10n::text renders one in the current
    // language with the argument put in.
    EXPECT_EQ(capture.reasons,
              std::vector{message("X 服务器未提供 %@ 扩展，无法捕获窗口画面。", "Composite")});
    EXPECT_EQ(L10n::text(capture.reasons.front()),
              QStringLiteral("The X server doesn’t offer the Composite extension, so window "
                             "contents can’t be captured."));

    const PermissionRow& control = model.row(PermissionKind::accessibility);
    EXPECT_EQ(control.kind, PermissionKind::accessibility);
    EXPECT_TRUE(control.granted);
    EXPECT_TRUE(control.reasons.empty());
    // Outside a Wayland session there is no session note.
    EXPECT_FALSE(model.sessionNote());
}

// permissionReasons turns gaps into messages per kind. The same missing-extension gap reads
// differently for capture and for control, and a missing window manager reads differently from a
// missing hint. Failed services quote their detail. A repeated gap is said once, in the order gaps
// first appear, and an empty gap list falls back to a general sentence for the kind.
TEST(PermissionReasonsTest, EachGapReadsAsTheDesktopsShortcoming) {
    struct Case {
        const char* name;
        PermissionKind kind;
        std::vector<PermissionGap> gaps;
        std::vector<LocalizedMessage> reasons;
    };
    const std::vector<Case> cases = {
        {"an extension capture needs",
         PermissionKind::screenCapture,
         {{MissingCapability::xExtension, "DAMAGE"}},
         {message("X 服务器未提供 %@ 扩展，无法捕获窗口画面。", "DAMAGE")}},
        {"an extension window control needs",
         PermissionKind::accessibility,
         {{MissingCapability::xExtension, "XTEST"}},
         {message("X 服务器未提供 %@ 扩展，部分功能无法使用。", "XTEST")}},
        {"no window manager",
         PermissionKind::accessibility,
         {{MissingCapability::windowManager, ""}},
         {message("没有运行支持 EWMH 的窗口管理器，无法列出、固定或移动其他窗口。")}},
        {"a window manager without a hint",
         PermissionKind::accessibility,
         {{MissingCapability::windowManager, "_NET_MOVERESIZE_WINDOW"}},
         {message("窗口管理器不支持 %@，部分窗口操作无法使用。", "_NET_MOVERESIZE_WINDOW")}},
        {"the server gone",
         PermissionKind::screenCapture,
         {{MissingCapability::serverAccess, ""}},
         {message("与 X 服务器的连接已断开，无法捕获或控制窗口。")}},
        {"capture that failed to start",
         PermissionKind::screenCapture,
         {{MissingCapability::serviceFailed, "no shared memory"}},
         {message("无法开始捕获：%@", "no shared memory")}},
        {"control that failed to start",
         PermissionKind::accessibility,
         {{MissingCapability::serviceFailed, "no reply"}},
         {message("部分功能无法启动：%@", "no reply")}},
        // Capture and the window list both miss the window manager: one sentence.
        {"the same gap twice, said once",
         PermissionKind::screenCapture,
         {{MissingCapability::windowManager, ""},
          {MissingCapability::xExtension, "Composite"},
          {MissingCapability::windowManager, ""}},
         {message("没有运行支持 EWMH 的窗口管理器，无法列出、固定或移动其他窗口。"),
          message("X 服务器未提供 %@ 扩展，无法捕获窗口画面。", "Composite")}},
        {"capture refused without a named gap",
         PermissionKind::screenCapture,
         {},
         {message("这个桌面缺少捕获或列出窗口所需的功能，因此无法固定窗口。")}},
        {"control refused without a named gap",
         PermissionKind::accessibility,
         {},
         {message("这个桌面缺少移动或控制其他窗口所需的功能。")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole vector is compared, so both the order of reasons and their count matter.
        EXPECT_EQ(permissionReasons(c.kind, c.gaps), c.reasons);
    }
}

TEST_F(PermissionModelTest, WithoutAPermissionsServiceBothRowsAreMissing) {
    // Without a permissions service both rows read as missing, and the control row still gives a
    // reason.
    PermissionModel model(nullptr, {});
    EXPECT_FALSE(model.row(PermissionKind::screenCapture).granted);
    EXPECT_FALSE(model.row(PermissionKind::accessibility).granted);
    EXPECT_FALSE(model.row(PermissionKind::accessibility).reasons.empty());
}

TEST_F(PermissionModelTest, WaylandSessionAddsANoteToGrantedRows) {
    // In a Wayland session the rows can still be granted; the model adds a note alongside them.
    desktop.setWaylandSession(true);
    auto model = makeModel();
    EXPECT_TRUE(model.row(PermissionKind::screenCapture).granted);
    EXPECT_EQ(model.sessionNote(),
              message("当前为 Wayland 会话：只能看到并移动 X11（XWayland）窗口。"));
}

TEST_F(PermissionModelTest, PeriodicRefreshFollowsTheDesktopAndSignalsOnlyChanges) {
    desktop.refuseAccessibility();
    auto model = makeModel();
    QSignalSpy changed(&model, &PermissionModel::changed);
    // The model refreshes every 20 ms, and `changed` should fire only when a refresh finds rows
    // that differ from the last ones.
    model.startPeriodicRefresh(20ms);

    // Nothing changes: no signal, however many refreshes run.
    QTest::qWait(80);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(model.row(PermissionKind::accessibility).granted);

    desktop.grantAccessibility();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }, 2000));
    EXPECT_TRUE(model.row(PermissionKind::accessibility).granted);
    // The refreshes that follow the grant read the same rows again and must not signal again.
    QTest::qWait(60);
    EXPECT_EQ(changed.count(), 1);

    // After stopping, the rows stay stale until an explicit refresh(), which signals the change
    // and brings the count to 2.
    model.stopPeriodicRefresh();
    desktop.refuseScreenCapture();
    QTest::qWait(60);
    EXPECT_TRUE(model.row(PermissionKind::screenCapture).granted) << "stopped refreshing";
    model.refresh();
    EXPECT_FALSE(model.row(PermissionKind::screenCapture).granted);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(PermissionModelTest, ComingBackToOurWindowsReadsTheRowsAgain) {
    desktop.refuseScreenCapture();
    auto model = makeModel();
    desktop.grantScreenCapture();
    // applicationStateChanged is a QGuiApplication signal, so the instance is cast down to that
    // type; a null result would mean the test is not running with a GUI application.
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);

    // The offscreen platform never leaves the active state: the change is announced here as
    // the window system announces it when the user comes back from another program.
    Q_EMIT application->applicationStateChanged(Qt::ApplicationInactive);
    // Becoming inactive does not re-read the rows; only becoming active again does.
    EXPECT_FALSE(model.row(PermissionKind::screenCapture).granted) << "only coming back reads them";
    Q_EMIT application->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(model.row(PermissionKind::screenCapture).granted);
}

TEST_F(PermissionModelTest, ScreenCaptureRequestExplainsARefusal) {
    desktop.refuseScreenCapture({MissingCapability::xExtension, "Composite"});
    auto model = makeModel();
    // A refused request explains itself with one alert whose text names the missing extension and
    // which offers a single Close button; the row stays missing.
    model.requestScreenCapture();

    ASSERT_EQ(explanations.size(), 1u);
    EXPECT_EQ(explanations[0].message, QStringLiteral("Quillet can’t capture windows"));
    EXPECT_TRUE(explanations[0].informativeText.contains(QStringLiteral("Composite")));
    EXPECT_EQ(explanations[0].buttons, QStringList{QStringLiteral("Close")});
    EXPECT_FALSE(model.row(PermissionKind::screenCapture).granted);

    // A request that grants (a desktop that now has it) explains nothing.
    desktop.setGrantOnRequest(true);
    QSignalSpy changed(&model, &PermissionModel::changed);
    // With the grant given on request there is no new alert, the row turns granted, and `changed`
    // fires once.
    model.requestScreenCapture();
    EXPECT_EQ(explanations.size(), 1u);
    EXPECT_TRUE(model.row(PermissionKind::screenCapture).granted);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(PermissionModelTest, AccessibilityRequestReReadsAfterItsDelay) {
    desktop.refuseAccessibility({MissingCapability::windowManager, ""});
    auto model = makeModel();
    desktop.setGrantOnRequest(true);
    // The rows are not re-read at once. They still read missing at 300 ms, so the guide's delay is
    // longer than that.
    model.requestAccessibility(PermissionModel::guideReReadDelay);
    // The grant is there at once, but the rows wait for the re-read.
    EXPECT_FALSE(model.row(PermissionKind::accessibility).granted);
    EXPECT_TRUE(model.isReReadPending());
    QTest::qWait(300);
    EXPECT_FALSE(model.row(PermissionKind::accessibility).granted);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return model.row(PermissionKind::accessibility).granted; }, 2000));
    // A re-read that finds the grant explains nothing.
    EXPECT_TRUE(explanations.empty());
}

TEST_F(PermissionModelTest, AccessibilityStillMissingAfterTheReReadIsExplained) {
    desktop.refuseAccessibility({MissingCapability::windowManager, ""});
    auto model = makeModel();
    model.requestAccessibility(30ms);
    // The second request replaces the first one's pending re-read, so even after an extra 60 ms
    // only one alert has been raised.
    model.requestAccessibility(30ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !explanations.empty(); }, 2000));
    QTest::qWait(60);
    ASSERT_EQ(explanations.size(), 1u) << "a second request replaces the pending re-read";
    EXPECT_EQ(explanations[0].message,
              QStringLiteral("Quillet can’t move or control other windows"));
    // The alert's detail is the rendered reason for the missing window manager.
    EXPECT_EQ(
        explanations[0].informativeText,
        L10n::text(message("没有运行支持 EWMH 的窗口管理器，无法列出、固定或移动其他窗口。")));
}

TEST_F(PermissionModelTest, APendingReReadEndsWithTheModel) {
    desktop.refuseAccessibility();
    {
        auto model = makeModel();
        // The model is destroyed before its 20 ms re-read falls due, and the 80 ms wait shows that
        // no explanation arrives afterwards.
        model.requestAccessibility(20ms);
    }
    QTest::qWait(80);
    EXPECT_TRUE(explanations.empty());
}

} // namespace
} // namespace quillet
