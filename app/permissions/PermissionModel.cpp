/*
 * Turns the platform's answers into two PermissionRow values, screen capture first and
 * accessibility second, and keeps them in current. Every re-read goes through read(): refresh from
 * the timer, application activation, a request or a delayed re-read. changed() is emitted only
 * when a row differs, so listeners redraw only on a real change. Reasons come from gapReason for
 * each gap, with duplicates dropped and generalReason as the fallback. The explanation alert is
 * built from a fresh read, not the stored rows.
 */
#include "app/permissions/PermissionModel.h"

#include "app/localization/L10n.h"

#include <QGuiApplication>
#include <QPointer>
#include <QStringList>

#include <algorithm>

namespace quillet {

namespace {

// An xExtension gap names the missing extension through gap.detail. A windowManager gap with an
// empty detail means no EWMH manager at all; otherwise the detail names the unsupported feature.
LocalizedMessage gapReason(PermissionKind kind, const PermissionGap& gap) {
    const bool capture = kind == PermissionKind::screenCapture;
    switch (gap.capability) {
    case MissingCapability::xExtension:
        if (capture)
            return message("X 服务器未提供 %@ 扩展，无法捕获窗口画面。", gap.detail);
        return message("X 服务器未提供 %@ 扩展，部分功能无法使用。", gap.detail);
    case MissingCapability::windowManager:
        if (gap.detail.empty())
            return message("没有运行支持 EWMH 的窗口管理器，无法列出、固定或移动其他窗口。");
        return message("窗口管理器不支持 %@，部分窗口操作无法使用。", gap.detail);
    case MissingCapability::serverAccess:
        return message("与 X 服务器的连接已断开，无法捕获或控制窗口。");
    case MissingCapability::serviceFailed:
        // serviceFailed leaves the switch and gets the generic wording below, which quotes
        // gap.detail.
        break;
    }
    if (capture)
        return message("无法开始捕获：%@", gap.detail);
    return message("部分功能无法启动：%@", gap.detail);
}

LocalizedMessage generalReason(PermissionKind kind) {
    if (kind == PermissionKind::screenCapture)
        return message("这个桌面缺少捕获或列出窗口所需的功能，因此无法固定窗口。");
    return message("这个桌面缺少移动或控制其他窗口所需的功能。");
}

// A granted row returns with empty reasons, keeping PermissionRow's rule. With no Permissions
// object, both rows are missing with the general sentence.
PermissionRow readRow(Permissions* permissions, PermissionKind kind) {
    PermissionRow row{.kind = kind};
    if (permissions) {
        const bool capture = kind == PermissionKind::screenCapture;
        row.granted =
            capture ? permissions->screenCaptureGranted() : permissions->accessibilityGranted();
        if (row.granted)
            return row;
        row.reasons = permissionReasons(kind, capture ? permissions->screenCaptureGaps()
                                                      : permissions->accessibilityGaps());
        return row;
    }
    row.reasons = {generalReason(kind)};
    return row;
}

} // namespace

std::vector<LocalizedMessage> permissionReasons(PermissionKind kind,
                                                const std::vector<PermissionGap>& gaps) {
    std::vector<LocalizedMessage> reasons;
    for (const PermissionGap& gap : gaps) {
        LocalizedMessage reason = gapReason(kind, gap);
        // Two gaps that produce the same message give one reason; the first appearance keeps its
        // place.
        if (std::ranges::find(reasons, reason) == reasons.end())
            reasons.push_back(std::move(reason));
    }
    // So a missing capability never has an empty reason list, even when the platform names no gap.
    if (reasons.empty())
        reasons.push_back(generalReason(kind));
    return reasons;
}

PermissionModel::PermissionModel(Permissions* permissions, AlertRunner showExplanation,
                                 QObject* parent)
    : QObject(parent), permissions(permissions), runExplanation(std::move(showExplanation)),
      current(read()) {
    connect(&periodic, &QTimer::timeout, this, &PermissionModel::refresh);
    // A capability that appeared while the user was elsewhere (a window manager started, an
    // X server restarted with the extension) shows as soon as they come back.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        refresh();
                });
}

PermissionModel::~PermissionModel() = default;

const PermissionRow& PermissionModel::row(PermissionKind kind) const {
    // Relies on read() returning screen capture at index 0 and accessibility at index 1.
    return current[kind == PermissionKind::screenCapture ? 0 : 1];
}

std::optional<LocalizedMessage> PermissionModel::sessionNote() const {
    if (permissions && permissions->isWaylandSession())
        return message("当前为 Wayland 会话：只能看到并移动 X11（XWayland）窗口。");
    return std::nullopt;
}

std::vector<PermissionRow> PermissionModel::read() const {
    return {readRow(permissions, PermissionKind::screenCapture),
            readRow(permissions, PermissionKind::accessibility)};
}

void PermissionModel::refresh() {
    std::vector<PermissionRow> now = read();
    // The defaulted equality compares kind, granted and reasons, so a changed reason text also
    // counts as a change.
    if (now == current)
        return;
    current = std::move(now);
    Q_EMIT changed();
}

void PermissionModel::startPeriodicRefresh(std::chrono::milliseconds interval) {
    // QTimer::start restarts the timer if it is already running, so calling this twice keeps one
    // timer.
    periodic.start(interval);
}

void PermissionModel::stopPeriodicRefresh() {
    periodic.stop();
}

void PermissionModel::requestScreenCapture() {
    // The platform is asked only when capture is not already granted. With null permissions,
    // granted is false and the explanation is shown.
    const bool granted =
        permissions && (permissions->screenCaptureGranted() || permissions->requestScreenCapture());
    // Read first, so the row behind the explanation says the same.
    refresh();
    if (!granted)
        showExplanation(PermissionKind::screenCapture);
}

void PermissionModel::requestAccessibility(std::chrono::milliseconds reReadDelay) {
    if (permissions)
        permissions->requestAccessibility();
    // Held by the model, so a re-read never outlives it.
    pendingReRead = std::make_unique<DelayedTask>(reReadDelay, [this] {
        refresh();
        // Checks the row just read by refresh, not the state at request time.
        if (!row(PermissionKind::accessibility).granted)
            showExplanation(PermissionKind::accessibility);
    });
}

bool PermissionModel::isReReadPending() const {
    return pendingReRead && pendingReRead->isPending();
}

AlertContent PermissionModel::explanation(PermissionKind kind) const {
    const bool capture = kind == PermissionKind::screenCapture;
    QStringList lines;
    // Reads the desktop again instead of using current, so the alert reflects the moment it is
    // shown.
    for (const LocalizedMessage& reason : readRow(permissions, kind).reasons)
        lines << L10n::text(reason);
    // The Wayland note, when there is one, is added as the last line.
    if (auto note = sessionNote())
        lines << L10n::text(*note);
    return AlertContent{
        .message = L10n::text(capture ? message("Quillet 无法捕获窗口")
                                      : message("Quillet 无法移动或控制其他窗口")),
        .informativeText = lines.join(QLatin1Char('\n')),
        .buttons = {L10n::text(message("关闭"))},
    };
}

void PermissionModel::showExplanation(PermissionKind kind) {
    // With an empty runner, nothing is shown.
    if (runExplanation)
        runExplanation(explanation(kind));
}

} // namespace quillet
