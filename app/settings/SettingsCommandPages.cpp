// The pages whose rows run commands or show the system's state: shortcuts (a recorder per
// command), permissions and about (version and update check, guide, diagnostics, feedback).
#include "app/localization/L10n.h"
#include "app/permissions/PermissionModel.h"
#include "app/settings/SettingsControls.h"
#include "app/settings/SettingsDiagnostics.h"
#include "app/settings/SettingsIcon.h"
#include "app/settings/SettingsPage.h"
#include "app/settings/SettingsWindowController.h"
#include "app/settings/ShortcutRecorderView.h"
#include "app/update/UpdateController.h"
#include "core/common/MailtoAddress.h"
#include "core/preferences/VindlePreferences.h"
#include "core/shortcuts/KeyModifiers.h"
#include "core/shortcuts/ShortcutPreferences.h"
#include "core/shortcuts/ShortcutStatusMessage.h"
#include "core/updates/UpdateStatusLine.h"
#include "platform/Permissions.h"
#include "platform/Workspace.h"
#include "platform/linux/AppEnvironment.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace quillet {

namespace {

// Messages are resolved in the current language each time a page is rendered.
QString rowText(const LocalizedMessage& text) {
    return L10n::text(text);
}

// One row of the shortcuts page: the command it edits, an icon theme name, a tint, the row's title
// and detail, and the recorder's own title.
struct ShortcutRow {
    ShortcutCommand command;
    const char* icon;
    QColor tint;
    LocalizedMessage title;
    LocalizedMessage detail;
    LocalizedMessage recorderTitle;
};

std::vector<ShortcutRow> shortcutRows() {
    using C = ShortcutCommand;
    // The order of this list is the order of the rows on the page.
    return {
        {C::pinFrontmost, "window-new", tint::blue, message("小窗化当前窗口"),
         message("把最前面的窗口固定为小窗"), message("小窗化当前窗口")},
        {C::pinRegion, "edit-select", tint::indigo, message("框选窗口区域"),
         message("悬停时虚线标记窗口；点击选中后拖拽框选，也可直接拖拽"), message("框选窗口区域")},
        {C::togglePanels, "view-visible", tint::teal, message("显示 / 隐藏全部小窗"),
         message("一键切换全部小窗的可见状态"), message("显示或隐藏全部小窗")},
        {C::temporaryHide, "view-hidden", tint::green, message("临时隐藏小窗"),
         message("按住快捷键隐藏，松开恢复"), message("临时隐藏小窗")},
        {C::toggleCapture, "media-playback-pause", tint::purple, message("暂停 / 恢复画面"),
         message("暂停或恢复全部小窗的画面捕获"), message("暂停或恢复画面")},
        {C::closePanels, "window-close", tint::red, message("关闭全部小窗"),
         message("关闭当前所有固定小窗"), message("关闭全部小窗")},
        {C::arrangePanels, "view-grid", tint::cyan, message("自动排列全部小窗"),
         message("按照设置的位置紧贴排列"), message("自动排列全部小窗")},
        {C::cyclePlacement, "view-refresh", tint::brown, message("切换小窗展示方向"),
         message("按上、下、左、右循环切换并重新排列"), message("切换小窗展示方向")},
        {C::locateCursor, "find-location", tint::orange, message("找到鼠标位置"),
         message("在当前指针位置显示醒目标记"), message("找到鼠标位置")},
    };
}

QPushButton* permissionButton(bool granted, const QString& id, std::function<void()> request) {
    QPushButton* button = makeButton(
        granted ? rowText(message("已授权")) : rowText(message("去授权")), id, std::move(request));
    // A granted permission leaves the button disabled, so its request can't be triggered again
    // from here.
    button->setEnabled(!granted);
    return button;
}

} // namespace

void SettingsWindowController::renderShortcuts(SettingsPage& page) {
    page.addHeading(rowText(message("快捷键")),
                    rowText(message("快捷键已接入全局监听；已被其他程序占用的组合键无法注册。")));
    for (const ShortcutRow& row : shortcutRows()) {
        QString detail = rowText(row.detail);
        // When no binding exists, the fn note below still appears for temporaryHide.
        const auto binding = ShortcutPreferences::binding(row.command);
        // X11 never shows fn to a program; the row says so instead of pretending.
        if (row.command == ShortcutCommand::temporaryHide ||
            (binding && (binding->modifiersRaw & modifier::function)))
            detail += QStringLiteral("\n") +
                      rowText(message("X11 无法识别 fn 键，含 fn 的快捷键不会生效。"));
        if (services.shortcutStatus) {
            // Only states other than active, notSet and needsFunctionKey add a status line, and
            // none is added when no status service is provided.
            const ShortcutStatus status = services.shortcutStatus(row.command);
            if (status != ShortcutStatus::active && status != ShortcutStatus::notSet &&
                status != ShortcutStatus::needsFunctionKey)
                detail += QStringLiteral("\n") + rowText(shortcutStatusMessage(status));
        }
        auto* recorder = new ShortcutRecorderView(row.command, rowText(row.recorderTitle));
        // Each row pairs its text with its own recorder for that command.
        page.addRow(row.icon, row.tint, rowText(row.title), detail, recorder);
    }
    // The footnote follows all the rows.
    page.addFootnote(rowText(message(
        "点击按键区域录入新组合；按 Esc 取消，右键可清除或恢复默认。快捷键在后台同样有效。")));
}

void SettingsWindowController::renderPermissions(SettingsPage& page) {
    page.addHeading(rowText(message("系统权限")),
                    rowText(message("Quillet 的画面捕获与窗口还原需要以下两项权限。")));
    PermissionModel& model = permissionRows();
    {
        // The rows are drawn from this read; its change signal would only draw them again.
        const QSignalBlocker quiet(&model);
        // The blocker ends with its scope, so later changes to the model still signal.
        model.refresh();
    }
    page.addRow("camera-photo", tint::blue, rowText(message("屏幕捕获")),
                rowText(message("用于读取窗口画面；X 服务器提供 Composite 扩展时即可使用")),
                permissionButton(model.row(PermissionKind::screenCapture).granted,
                                 QStringLiteral("permission-capture"),
                                 [this] { permissionRows().requestScreenCapture(); }));
    page.addRow("preferences-desktop-accessibility", tint::green, rowText(message("辅助功能")),
                rowText(message("用于全局快捷键，以及打开、移动和缩放原窗口")),
                permissionButton(model.row(PermissionKind::accessibility).granted,
                                 QStringLiteral("permission-accessibility"), [this] {
                                     // The accessibility request gets the model's re-read delay;
                                     // the screen-capture request takes no argument.
                                     permissionRows().requestAccessibility(
                                         PermissionModel::settingsReReadDelay);
                                 }));
    // Why each missing one is missing, and the Wayland session's limit.
    for (const PermissionRow& row : model.rows())
        for (const LocalizedMessage& reason : row.reasons)
            page.addFootnote(rowText(reason), QStringLiteral("permission-gap"));
    // The session note follows the per-row reasons, under the same object name.
    if (const std::optional<LocalizedMessage> note = model.sessionNote())
        page.addFootnote(rowText(*note), QStringLiteral("permission-gap"));
}

PermissionModel& SettingsWindowController::permissionRows() {
    // The model is created on first use and then kept. Without an alert service, requests fall
    // back to runModalAlert.
    if (!permissionModel) {
        permissionModel = std::make_unique<PermissionModel>(
            services.permissions, services.alert ? services.alert : AlertRunner(&runModalAlert));
        // A model change re-renders only while the permissions tab is shown, and renderSoon defers
        // it. The connection uses this as its context.
        connect(permissionModel.get(), &PermissionModel::changed, this, [this] {
            if (selected == SettingsTab::permissions)
                renderSoon();
        });
    }
    return *permissionModel;
}

void SettingsWindowController::renderAbout(SettingsPage& page) {
    page.addHeading(QStringLiteral("Quillet"),
                    rowText(message("Kestrune 原生 Linux 多窗口画中画工具")));
    const std::string version = AppEnvironment::version();
    // An empty version shows the missing-metadata message instead of the version and build.
    const QString versionText = version.empty()
                                    ? rowText(message(MessageKey::updateMetadataMissing))
                                    : rowText(message(MessageKey::updateVersionBuild, version,
                                                      AppEnvironment::buildNumber()));
    auto* status = new QLabel;
    status->setObjectName(QStringLiteral("update-status"));
    status->setWordWrap(true);
    // The label is kept so showUpdateStatus can refill it after later checks; it is filled once
    // here.
    updateStatusLabel = status;
    showUpdateStatus();
    QPushButton* check =
        makeButton(rowText(message("检查更新…")), QStringLiteral("about-check"), [this] {
            if (services.updates)
                services.updates->checkForUpdates();
        });
    // The button is disabled without an update service, and its lambda checks for one again.
    check->setEnabled(services.updates != nullptr);
    page.addRow("system-software-update", tint::gray, rowText(message("版本")), versionText, check,
                status);

    QPushButton* guide =
        makeButton(rowText(message("重新观看")), QStringLiteral("about-guide"), [this] {
            if (onShowOnboarding)
                onShowOnboarding();
        });
    // The button's enabled state reflects whether onShowOnboarding is set at render time.
    guide->setEnabled(static_cast<bool>(onShowOnboarding));
    page.addRow("help-contents", tint::green, rowText(message("使用引导")),
                rowText(message("重新播放功能动画和权限引导")), guide);
    page.addRow("edit-copy", tint::orange, rowText(message("复制诊断信息")),
                rowText(message("版本、系统、权限与当前设置")),
                makeButton(rowText(message("复制")), QStringLiteral("about-diagnostics"),
                           [this] { copyDiagnostics(); }));
    // The detail shows the support address as configured.
    page.addRow("mail-send", tint::blue, rowText(message(MessageKey::feedbackTitle)),
                QString::fromStdString(services.supportEmail),
                makeButton(rowText(message(MessageKey::feedbackAction)),
                           QStringLiteral("about-feedback"), [this] { sendFeedback(); }));
    // The status line starts hidden and is only filled by sendFeedback.
    QLabel* feedback = page.addFootnote(QString(), QStringLiteral("about-feedback-status"));
    feedback->setHidden(true);
    feedbackStatus = feedback;
}

void SettingsWindowController::showUpdateStatus() {
    // Without the about page's label or an update service, the label is left as it is.
    if (!updateStatusLabel || !services.updates)
        return;
    const auto line = updateStatusLine(
        UpdateCheckFacts::of(services.updates->coordinator(), AppEnvironment::version()));
    // When there is no status line the text is cleared and the label hidden, so no empty row
    // shows.
    updateStatusLabel->setText(line ? rowText(*line) : QString());
    updateStatusLabel->setHidden(!line);
}

void SettingsWindowController::copyDiagnostics() {
    DiagnosticsFacts facts;
    facts.version = AppEnvironment::version();
    facts.buildNumber = AppEnvironment::buildNumber();
    facts.osVersion = AppEnvironment::osVersion();
    // Both permission flags read false when no permissions service exists.
    facts.screenCaptureGranted =
        services.permissions && services.permissions->screenCaptureGranted();
    facts.accessibilityGranted =
        services.permissions && services.permissions->accessibilityGranted();
    facts.defaultMiniWindowWidth = VindlePreferences::defaultMiniWindowWidth();
    facts.captureFrameRate = VindlePreferences::captureFrameRate();
    // The clipboard's current text is replaced.
    QGuiApplication::clipboard()->setText(diagnosticsText(facts));
}

void SettingsWindowController::sendFeedback() {
    const std::string address = "mailto:" + services.supportEmail;
    // Only the build's own address, and only a plain one, ever reaches the mail program.
    const bool opened = services.workspace && isPlainMailtoAddress(address) &&
                        services.workspace->openUrl(address).has_value();
    // The URL is opened even when the about page's status label does not exist; only the feedback
    // text is skipped.
    if (!feedbackStatus)
        return;
    if (opened) {
        feedbackStatus->clear();
        feedbackStatus->setHidden(true);
    } else {
        // On failure the message carries the address itself.
        feedbackStatus->setText(
            rowText(message(MessageKey::feedbackOpenFailed, services.supportEmail)));
        feedbackStatus->setHidden(false);
    }
}

} // namespace quillet
