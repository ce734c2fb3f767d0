/*
 * Lays out `quillet pins` as a table. The application column is as wide as the longest flattened
 * application name, and at least 11 characters so "APPLICATION" fits. The title goes last,
 * unpadded.
 */
#include "core/cli/PinsReport.h"

#include "core/cli/TextColumns.h"

#include <algorithm>

namespace quillet {

namespace {

// The windows' own texts: one line each, and no gap a program would split a column at.
std::string oneLine(std::string text, bool column) {
    // In a column, spaces become underscores too, so "Text Editor" shows as "Text_Editor" and
    // stays one field. In the title, line breaks and tabs just become spaces.
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t' || (column && c == ' '))
            c = column ? '_' : ' ';
    return text;
}

} // namespace

std::string pinsReport(const std::vector<PinReportLine>& pins) {
    if (pins.empty())
        return "No pins are open or waiting.\n";
    std::size_t applicationWidth = 11;
    for (const PinReportLine& pin : pins)
        applicationWidth = std::max(applicationWidth, textWidth(oneLine(pin.application, true)));
    std::string text = paddedColumn("STATE", 7, 1) + paddedColumn("KIND", 7, 1) +
                       paddedColumn("APPLICATION", applicationWidth, 1) + "TITLE\n";
    for (const PinReportLine& pin : pins) {
        const std::string application =
            pin.application.empty() ? "-" : oneLine(pin.application, true);
        text += paddedColumn(pin.state, 7, 1) + paddedColumn(pin.kind, 7, 1) +
                paddedColumn(application, applicationWidth, 1) + oneLine(pin.title, false) + "\n";
    }
    return text;
}

} // namespace quillet
