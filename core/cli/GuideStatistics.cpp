/*
 * Builds the guide part of the `quillet stats` report. It writes the page and title, then an
 * illustration line only when the page has one, then one line per permission row. Every text of
 * the user's is first flattened by oneLine, so each fact stays on a single line.
 */
#include "core/cli/GuideStatistics.h"

#include <string_view>

namespace quillet {

namespace {

// A text of the user's, on one line of the report.
std::string oneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (char c : text) {
        // Runs of newlines, returns and tabs collapse into one space, and none is put at the
        // start, so "a\n\tb" becomes "a b".
        if (c == '\n' || c == '\r' || c == '\t') {
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else {
            line += c;
        }
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

} // namespace

std::string guideStatisticsReport(const GuideStatistics& guide) {
    std::string text = "Guide page: " + std::to_string(guide.page) + " of " +
                       std::to_string(guide.pageCount) + "\n";
    text += "Guide title: " + oneLine(guide.title) + "\n";
    if (guide.illustration)
        text += std::string("Guide illustration: ") +
                (guide.illustration->playing ? "playing" : "paused") + ", painted " +
                std::to_string(guide.illustration->paints) + " times\n";
    for (const GuidePermissionStatistics& row : guide.permissions) {
        text += "Guide permission: " + oneLine(row.capability) + ": " + oneLine(row.status) + ".";
        if (const std::string reasons = oneLine(row.reasons); !reasons.empty())
            text += " " + reasons;
        text += "\n";
    }
    return text;
}

} // namespace quillet
