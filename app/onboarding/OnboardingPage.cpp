/*
 * Supplies the onboarding content as data: five pages in display order, each pairing a title, a
 * body and a one-line callout with the illustration gesture its view plays, plus the title and
 * body of the permissions page that follows them.
 */
#include "app/onboarding/OnboardingPage.h"

namespace quillet {

// The circled numbers in the titles are part of the text; the permissions title carries ⑥, so
// adding or reordering pages means renumbering all of them.
std::vector<OnboardingPage> onboardingPages() {
    return {
        {message("① 快速固定一个窗口"),
         message("鼠标移到窗口右上角停留约 0.6 秒，点击 Quillet 按钮即可固定；也可使用设置中的"
                 "快捷键固定当前窗口，并支持同时固定多个应用。"),
         FeatureIllustrationKind::create, message("悬停按钮或快捷键 → 创建小窗")},
        {message("② 快速预览"),
         message("鼠标悬停在小窗上，等待设置的时长后会弹出放大预览；移开或按 Esc 后预览自动收起。"),
         FeatureIllustrationKind::preview, message("悬停小窗 → 弹出放大预览")},
        {message("③ 在预览中接回原窗口"),
         message("悬停小窗后单击放大预览，原应用会来到前台，并自动移动、缩放到预览区域的大小。"
                 "普通模式也可单击小窗完成相同操作。"),
         FeatureIllustrationKind::interact, message("单击放大预览 → 原窗口占据预览区域")},
        {message("④ 专注模式"),
         message("在“设置 → 个性化”开启专注模式后，小窗创建完成会自动收起原窗口；双击小窗即可"
                 "重新打开原应用。"),
         FeatureIllustrationKind::openOriginal, message("自动收起原窗口；双击小窗 → 重新打开")},
        {message("⑤ 调整小窗大小的两种方式"),
         message("拖动小窗边缘或四角可临时改变大小；点击左上角第三个按钮，可选择小、中、大或把"
                 "当前尺寸保存为新建小窗的默认大小。"),
         FeatureIllustrationKind::resize, message("拖动调整；第三个按钮设置默认大小")},
    };
}

// Numbered to follow the five illustrated pages.
LocalizedMessage permissionPageTitle() {
    return message("⑥ 完成权限与常用设置");
}

LocalizedMessage permissionPageBody() {
    return message(
        "X11 下无需手动授权：X 服务器提供所需的扩展时，两项系统权限会自动显示为已授权。");
}

} // namespace quillet
