// The text of `quillet pins`: one line per open mini window, then one per pin waiting for its
// window, under a header. The state, kind and application come first, in columns; the title,
// last, may hold spaces, so a program can split a line at whitespace.
#pragma once

#include <string>
#include <vector>

namespace quillet {

struct PinReportLine {
    // "live", "paused" or "waiting".
    std::string state;
    // "window", "region" or "display".
    std::string kind;
    std::string application;
    std::string title;

    friend bool operator==(const PinReportLine&, const PinReportLine&) = default;
};

std::string pinsReport(const std::vector<PinReportLine>& pins);

} // namespace quillet
