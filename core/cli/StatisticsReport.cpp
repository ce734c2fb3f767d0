/*
 * Formats `quillet stats` as fixed-width printf columns, one row per mini window, through a small
 * snprintf helper. The title is written last, unpadded, with line breaks and tabs turned into
 * spaces.
 */
#include "core/cli/StatisticsReport.h"

#include <algorithm>
#include <cstdio>

namespace quillet {

namespace {

std::string formatted(const char* format, auto... values) {
    char buffer[256];
    const int length = std::snprintf(buffer, sizeof buffer, format, values...);
    // snprintf returns the length it wanted, which can exceed the buffer. Clamping to 255 keeps
    // only the bytes written, and a negative result gives an empty string.
    return std::string(buffer, std::size_t(std::max(0, std::min(length, int(sizeof buffer) - 1))));
}

} // namespace

std::string hexWindowId(std::uint32_t id) {
    return formatted("0x%x", id);
}

std::string statisticsReport(const std::vector<MiniWindowStatistics>& miniWindows,
                             double windowSeconds) {
    if (miniWindows.empty())
        return "No mini windows are open.\n";
    std::string text =
        formatted("Frames per second over the last %g s, and in all:\n", windowSeconds);
    text += formatted("%-10s %11s %9s %9s %9s %-9s %-5s %s\n", "SOURCE", "DELIVERED/S", "PAINTED/S",
                      "DELIVERED", "PAINTED", "OUTPUT", "PATH", "TITLE");
    for (const MiniWindowStatistics& row : miniWindows) {
        const std::string output = formatted("%dx%d", row.outputWidth, row.outputHeight);
        // %llu needs unsigned long long, so the 64-bit counts are cast to it.
        text += formatted(
            "%-10s %11.1f %9.1f %9llu %9llu %-9s %-5s ", row.source.c_str(), row.deliveredPerSecond,
            row.paintedPerSecond, static_cast<unsigned long long>(row.delivered),
            static_cast<unsigned long long>(row.painted), output.c_str(), row.capturePath.c_str());
        // A title is the source's own text: one line of it, whatever its length.
        std::string title = row.title;
        for (char& c : title)
            if (c == '\n' || c == '\r' || c == '\t')
                c = ' ';
        text += title + "\n";
    }
    return text;
}

} // namespace quillet
