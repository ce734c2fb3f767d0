// The text "copy diagnostics" puts on the clipboard: the build's version and number, the
// kernel, both permission states and the two settings support asks about first, in the
// current language. Everything comes from the build and the running system; nothing in it is
// fixed in the source.
#pragma once

#include <QString>

#include <string>

namespace quillet {

struct DiagnosticsFacts {
    std::string version{};
    std::string buildNumber{};
    std::string osVersion{};
    bool screenCaptureGranted = false;
    bool accessibilityGranted = false;
    // Points.
    double defaultMiniWindowWidth = 0;
    int captureFrameRate = 0;
};

QString diagnosticsText(const DiagnosticsFacts& facts);

} // namespace quillet
