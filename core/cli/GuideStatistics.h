// What `quillet stats` adds while the onboarding guide is on screen: the page it shows (its
// title in the language the user sees), whether that page's illustration plays and how
// often it has been painted, or, on the permission page, each capability as the page states
// it. It lets a user (and the end-to-end tests) see that a covered or hidden guide costs
// nothing, and read the page's words without reading the screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

struct GuideIllustrationStatistics {
    bool playing = false;
    std::uint64_t paints = 0;

    friend bool operator==(const GuideIllustrationStatistics&,
                           const GuideIllustrationStatistics&) = default;
};

struct GuidePermissionStatistics {
    std::string capability = {};
    std::string status = {};
    // Why it is missing, one reason a line; empty when granted.
    std::string reasons = {};

    friend bool operator==(const GuidePermissionStatistics&,
                           const GuidePermissionStatistics&) = default;
};

struct GuideStatistics {
    // From 1.
    int page = 0;
    int pageCount = 0;
    std::string title = {};
    // Illustrated pages only.
    std::optional<GuideIllustrationStatistics> illustration = {};
    // The permission page only.
    std::vector<GuidePermissionStatistics> permissions = {};

    friend bool operator==(const GuideStatistics&, const GuideStatistics&) = default;
};

// Lines of "Key: value", one fact a line, texts flattened to one line each:
//   Guide page: 2 of 6
//   Guide title: <title>
//   Guide illustration: playing, painted 214 times
//   Guide permission: <capability>: <status>. <reasons>
std::string guideStatisticsReport(const GuideStatistics& guide);

} // namespace quillet
