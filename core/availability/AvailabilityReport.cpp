/*
 * Builds a report by merging gaps with the same cause and detail, then counting a service as
 * working when it exists and no merged gap takes it away; the queries only read the result.
 */
#include "core/availability/AvailabilityReport.h"

#include <algorithm>

namespace quillet {

namespace {

bool names(const AvailabilityGap& gap, PlatformService service) {
    return std::ranges::find(gap.services, service) != gap.services.end();
}

} // namespace

AvailabilityReport AvailabilityReport::of(const std::vector<PlatformService>& existing,
                                          std::vector<AvailabilityGap> gaps,
                                          bool compositingManager) {
    AvailabilityReport report;
    for (AvailabilityGap& gap : gaps) {
        // Matching ignores the services and limitsOnly, so those are combined below.
        const auto known = std::ranges::find_if(report.gaps, [&](const AvailabilityGap& seen) {
            return seen.cause == gap.cause && seen.detail == gap.detail;
        });
        if (known == report.gaps.end()) {
            report.gaps.push_back(std::move(gap));
            continue;
        }
        // The same reason found for more services: one gap that names them all.
        for (const PlatformService service : gap.services)
            if (!names(*known, service))
                known->services.push_back(service);
        // The merged gap limits only when every merged gap did. Example: a capture gap with
        // limitsOnly and a windowList gap without it, same cause and detail, merge into one gap
        // that takes both capture and windowList away.
        known->limitsOnly = known->limitsOnly && gap.limitsOnly;
    }
    // Walking allPlatformServices gives services in enum order whatever the order of existing, and
    // each service at most once.
    for (const PlatformService service : allPlatformServices) {
        const bool exists = std::ranges::find(existing, service) != existing.end();
        const bool takenAway = std::ranges::any_of(report.gaps, [&](const AvailabilityGap& gap) {
            // A gap that only limits leaves its services working.
            return !gap.limitsOnly && names(gap, service);
        });
        if (exists && !takenAway)
            report.services.push_back(service);
    }
    report.compositingManager = compositingManager;
    return report;
}

bool AvailabilityReport::has(PlatformService service) const {
    return std::ranges::find(services, service) != services.end();
}

std::vector<AvailabilityGap> AvailabilityReport::gapsOf(PlatformService service) const {
    std::vector<AvailabilityGap> found;
    for (const AvailabilityGap& gap : gaps)
        if (names(gap, service))
            found.push_back(gap);
    return found;
}

bool AvailabilityReport::isWaylandSession() const {
    return std::ranges::any_of(
        gaps, [](const AvailabilityGap& gap) { return gap.cause == GapCause::waylandSession; });
}

} // namespace quillet
