#include "platform/x11/X11DesktopFacts.h"

#include <algorithm>

namespace quillet {

namespace {

template <class Range, class Value> bool contains(const Range& range, const Value& value) {
    return std::ranges::find(range, value) != range.end();
}

// The services that talk to the X server (the network and analytics do not).
constexpr std::array xServices = {
    PlatformService::windowList,     PlatformService::screens,
    PlatformService::capture,        PlatformService::windowControl,
    PlatformService::applications,   PlatformService::hotKeys,
    PlatformService::keyMonitor,     PlatformService::eventPoster,
    PlatformService::floatingPanels, PlatformService::motionPreference,
    PlatformService::overlays,
};

std::vector<AvailabilityGap> desktopGaps(const X11DesktopFacts& facts) {
    std::vector<AvailabilityGap> gaps;
    if (facts.waylandSession)
        gaps.push_back({GapCause::waylandSession,
                        "",
                        {PlatformService::windowList, PlatformService::capture,
                         PlatformService::windowControl},
                        true});
    if (!facts.connected) {
        gaps.push_back({GapCause::serverAccess, "", {xServices.begin(), xServices.end()}});
        return gaps;
    }
    for (const std::string& extension : facts.missingExtensions) {
        if (extension == sharedMemoryExtension)
            gaps.push_back({GapCause::xExtension, extension, {PlatformService::capture}, true});
        else if (contains(captureExtensions, extension))
            gaps.push_back({GapCause::xExtension, extension, {PlatformService::capture}});
    }
    if (!facts.hasWindowManager) {
        gaps.push_back({GapCause::windowManager,
                        "",
                        {PlatformService::windowList, PlatformService::windowControl}});
        return gaps;
    }
    for (const std::string& hint : facts.missingHints) {
        if (contains(windowListHints, hint))
            gaps.push_back({GapCause::windowManager, hint, {PlatformService::windowList}});
        else if (contains(windowControlHints, hint))
            gaps.push_back({GapCause::windowManager, hint, {PlatformService::windowControl}});
    }
    return gaps;
}

bool explains(const std::vector<AvailabilityGap>& gaps, PlatformService service) {
    return std::ranges::any_of(gaps, [&](const AvailabilityGap& gap) {
        return !gap.limitsOnly && contains(gap.services, service);
    });
}

} // namespace

AvailabilityReport x11AvailabilityReport(const X11DesktopFacts& facts,
                                         const std::vector<PlatformService>& existing,
                                         const std::vector<AvailabilityGap>& startGaps) {
    std::vector<AvailabilityGap> gaps = desktopGaps(facts);
    // A service the desktop cannot offer failed to start for that reason, not its own.
    for (const AvailabilityGap& gap : startGaps)
        if (std::ranges::none_of(gap.services,
                                 [&](PlatformService s) { return explains(gaps, s); }))
            gaps.push_back(gap);
    AvailabilityGap absent{GapCause::notInThisVersion};
    for (const PlatformService service : allPlatformServices)
        if (!contains(existing, service) && !explains(gaps, service))
            absent.services.push_back(service);
    if (!absent.services.empty())
        gaps.push_back(std::move(absent));
    return AvailabilityReport::of(existing, std::move(gaps),
                                  facts.connected && facts.compositingManager);
}

} // namespace quillet
