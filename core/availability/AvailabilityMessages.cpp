/*
 * Turns availability gaps into localized texts: explanation chooses one text per gap from its
 * cause, whether it only limits services and whether it names capture, and each explanations
 * overload picks gaps from a report and passes them through explain, which drops gaps without a
 * text and texts already given.
 */
#include "core/availability/AvailabilityMessages.h"

#include <algorithm>

namespace quillet {

namespace {

bool concernsCapture(const AvailabilityGap& gap) {
    return std::ranges::find(gap.services, PlatformService::capture) != gap.services.end();
}

// Keeps report order and the first of equal texts; a gap whose explanation is empty adds nothing.
std::vector<LocalizedMessage> explain(const std::vector<AvailabilityGap>& gaps) {
    std::vector<LocalizedMessage> texts;
    for (const AvailabilityGap& gap : gaps) {
        auto text = explanation(gap);
        // Gaps that differ only in a detail their text does not use, such as two serverAccess
        // gaps, give one text.
        if (text && std::ranges::find(texts, *text) == texts.end())
            texts.push_back(std::move(*text));
    }
    return texts;
}

} // namespace

std::optional<LocalizedMessage> explanation(const AvailabilityGap& gap) {
    switch (gap.cause) {
    case GapCause::xExtension:
        // Tested before capture, so an extension whose absence only limits capture reads as
        // costing processor time, not as stopping capture.
        if (gap.limitsOnly)
            return message("X 服务器未提供 %@ 扩展：仍可捕获窗口画面，但会占用更多处理器时间。",
                           gap.detail);
        if (concernsCapture(gap))
            return message("X 服务器未提供 %@ 扩展，无法捕获窗口画面。", gap.detail);
        return message("X 服务器未提供 %@ 扩展，部分功能无法使用。", gap.detail);
    case GapCause::windowManager:
        // An empty detail means no EWMH window manager at all, rather than a missing hint.
        if (gap.detail.empty())
            return message("没有运行支持 EWMH 的窗口管理器，无法列出、固定或移动其他窗口。");
        return message("窗口管理器不支持 %@，部分窗口操作无法使用。", gap.detail);
    case GapCause::serverAccess:
        return message("与 X 服务器的连接已断开，无法捕获或控制窗口。");
    case GapCause::waylandSession:
        return message("当前为 Wayland 会话：只能看到并移动 X11（XWayland）窗口。");
    case GapCause::startFailed:
        if (concernsCapture(gap))
            return message("无法开始捕获：%@", gap.detail);
        return message("部分功能无法启动：%@", gap.detail);
    case GapCause::notInThisVersion:
        // The break leads to the empty result below.
        break;
    }
    return std::nullopt;
}

std::vector<LocalizedMessage> explanations(const AvailabilityReport& report) {
    return explain(report.gaps);
}

std::vector<LocalizedMessage> explanations(const AvailabilityReport& report,
                                           PlatformService service) {
    return explain(report.gapsOf(service));
}

std::vector<LocalizedMessage> explanations(const AvailabilityReport& report,
                                           std::initializer_list<PlatformService> services) {
    // Each gap is tested once, so a gap naming several of the services is listed once.
    std::vector<AvailabilityGap> concerned;
    for (const AvailabilityGap& gap : report.gaps)
        if (std::ranges::any_of(services, [&](PlatformService service) {
                return std::ranges::find(gap.services, service) != gap.services.end();
            }))
            concerned.push_back(gap);
    return explain(concerned);
}

} // namespace quillet
