/*
 * Turns the diagnostics facts into one localized multi-line text, with each permission shown as a
 * granted or not-granted word and the default window width rounded to whole points.
 */
#include "app/settings/SettingsDiagnostics.h"

#include "app/localization/L10n.h"

#include <cmath>

namespace quillet {

namespace {

std::string grantedText(bool granted) {
    return L10n::text(granted ? message("已授权") : message("未授权")).toStdString();
}

} // namespace

// The width goes through lround before formatting, so 320.4 prints as "320". The frame rate prints
// as a plain integer.
QString diagnosticsText(const DiagnosticsFacts& facts) {
    return L10n::text(message("Quillet %@ (build %@)\nLinux "
                              "%@\n屏幕录制：%@\n辅助功能：%@\n默认小窗宽度：%@\n捕获帧率：%@ fps",
                              facts.version, facts.buildNumber, facts.osVersion,
                              grantedText(facts.screenCaptureGranted),
                              grantedText(facts.accessibilityGranted),
                              std::to_string(std::lround(facts.defaultMiniWindowWidth)),
                              std::to_string(facts.captureFrameRate)));
}

} // namespace quillet
