#include "core/cli/PinsReport.h"

#include <algorithm>

namespace quillet {

namespace {

// The windows' own texts: one line each, and no gap a program would split a column at.
std::string oneLine(std::string text, bool column) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t' || (column && c == ' '))
            c = column ? '_' : ' ';
    return text;
}

std::string padded(const std::string& text, std::size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ') + ' ';
}

} // namespace

std::string pinsReport(const std::vector<PinReportLine>& pins) {
    if (pins.empty())
        return "No pins are open or waiting.\n";
    std::size_t applicationWidth = 11;
    for (const PinReportLine& pin : pins)
        applicationWidth = std::max(applicationWidth, oneLine(pin.application, true).size());
    std::string text = padded("STATE", 7) + padded("KIND", 7) +
                       padded("APPLICATION", applicationWidth) + "TITLE\n";
    for (const PinReportLine& pin : pins) {
        const std::string application =
            pin.application.empty() ? "-" : oneLine(pin.application, true);
        text += padded(pin.state, 7) + padded(pin.kind, 7) + padded(application, applicationWidth) +
                oneLine(pin.title, false) + "\n";
    }
    return text;
}

} // namespace quillet
