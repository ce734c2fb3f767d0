// The text of `quillet stats`: per mini window, how many frames its capture delivered and how
// many it drew, per second over the last seconds and in all, the size frames arrive at, and
// how they are read from the X server, so a user can see why a pin is slow. One line per
// mini window under a header; a program can split a line at whitespace (the title, last, may
// hold spaces).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillet {

struct MiniWindowStatistics {
    // "0x3a00007" for a window pin, "region" for a region pin.
    std::string source;
    std::string title;
    double deliveredPerSecond = 0;
    double paintedPerSecond = 0;
    std::uint64_t delivered = 0;
    std::uint64_t painted = 0;
    // The size of the last frame, in device pixels; 0 x 0 before the first.
    int outputWidth = 0;
    int outputHeight = 0;
    // "shm", "plain", or "-" before the first read.
    std::string capturePath = "-";

    friend bool operator==(const MiniWindowStatistics&, const MiniWindowStatistics&) = default;
};

// `windowSeconds` is the span the rates are taken over.
std::string statisticsReport(const std::vector<MiniWindowStatistics>& miniWindows,
                             double windowSeconds);

// A window id as the report and the X tools write it: "0x3a00007".
std::string hexWindowId(std::uint32_t id);

} // namespace quillet
