/*
 * x11AvailabilityReport is given desktop facts, the services the platform made, and the gaps from
 * starting them. It returns an ordered list of gaps plus which services remain available. Each
 * case compares the gap list exactly, then checks has() for every service in made.
 */
#include "platform/x11/X11DesktopFacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quillet {
namespace {

using S = PlatformService;

// What the X11 platform makes on a desktop that offers everything.
const std::vector<PlatformService> made = {
    S::windowList, S::screens,   S::capture,        S::windowControl,    S::applications,
    S::network,    S::analytics, S::floatingPanels, S::motionPreference, S::overlays};
// Services not offered in this version. This gap comes last in every expected list except when the
// connection is closed.
const AvailabilityGap notYet{
    GapCause::notInThisVersion, "", {S::hotKeys, S::keyMonitor, S::eventPoster, S::loginItems}};

// Every other fact keeps its default, which here means connected with no missing extensions or
// hints.
X11DesktopFacts fullDesktop() {
    return X11DesktopFacts{.hasWindowManager = true, .compositingManager = true};
}

// existing holds the services the platform made and startGaps the failures from starting them.
// missing holds the services from made that the report must say are unavailable.
struct FactsCase {
    const char* name;
    X11DesktopFacts facts;
    std::vector<PlatformService> existing;
    std::vector<AvailabilityGap> startGaps;
    std::vector<AvailabilityGap> gaps;
    std::vector<PlatformService> missing;
};

std::vector<FactsCase> cases() {
    std::vector<FactsCase> all;
    all.push_back({"everything offered", fullDesktop(), made, {}, {notYet}, {}});

    // Without Composite, capture was never made. Its start-failure gap is replaced by an extension
    // gap that names Composite.
    X11DesktopFacts noComposite = fullDesktop();
    noComposite.missingExtensions = {"Composite"};
    std::vector<PlatformService> withoutCapture = made;
    std::erase(withoutCapture, S::capture);
    // The platform could not start capture either; the server's lack is the reason given.
    all.push_back({"no Composite",
                   noComposite,
                   withoutCapture,
                   {{GapCause::startFailed, "no Composite", {S::capture}}},
                   {{GapCause::xExtension, "Composite", {S::capture}}, notYet},
                   {S::capture}});

    // Missing MIT-SHM still leaves capture made and available. Its gap carries the trailing flag
    // set to true.
    X11DesktopFacts noSharedMemory = fullDesktop();
    noSharedMemory.missingExtensions = {"MIT-SHM"};
    all.push_back({"no MIT-SHM",
                   noSharedMemory,
                   made,
                   {},
                   {{GapCause::xExtension, "MIT-SHM", {S::capture}, true}, notYet},
                   {}});

    // When the server does offer the extension, the start failure's own text is kept as the
    // reason.
    all.push_back({"capture failed on a server that offers it",
                   fullDesktop(),
                   withoutCapture,
                   {{GapCause::startFailed, "Composite is older than 0.2", {S::capture}}},
                   {{GapCause::startFailed, "Composite is older than 0.2", {S::capture}}, notYet},
                   {S::capture}});

    // Without a window manager there is a single gap with an empty reason. The missing client-list
    // hint gets no gap of its own.
    X11DesktopFacts noWindowManager = fullDesktop();
    noWindowManager.hasWindowManager = false;
    noWindowManager.missingHints = {"_NET_CLIENT_LIST"};
    all.push_back({"no window manager",
                   noWindowManager,
                   made,
                   {},
                   {{GapCause::windowManager, "", {S::windowList, S::windowControl}}, notYet},
                   {S::windowList, S::windowControl}});

    // Each missing hint that matters gets its own gap. _NET_WM_ICON_NAME produces no gap at all.
    X11DesktopFacts fewHints = fullDesktop();
    fewHints.missingHints = {"_NET_CLIENT_LIST", "_NET_MOVERESIZE_WINDOW", "_NET_WM_ICON_NAME"};
    all.push_back({"hints missing",
                   fewHints,
                   made,
                   {},
                   {{GapCause::windowManager, "_NET_CLIENT_LIST", {S::windowList}},
                    {GapCause::windowManager, "_NET_MOVERESIZE_WINDOW", {S::windowControl}},
                    notYet},
                   {S::windowList, S::windowControl}});

    // A Wayland session lists the affected services in one gap with the flag set, yet none of them
    // becomes unavailable.
    X11DesktopFacts wayland = fullDesktop();
    wayland.waylandSession = true;
    all.push_back(
        {"Wayland session",
         wayland,
         made,
         {},
         {{GapCause::waylandSession, "", {S::windowList, S::capture, S::windowControl}, true},
          notYet},
         {}});

    // The server went away: every service that talks to it is gone, the others stay.
    X11DesktopFacts gone = noComposite;
    // Without a connection, one server-access gap absorbs every service that needs the server,
    // including hot keys, key monitor and event poster from notYet. Only login items stay in their
    // own gap, network and analytics stay available, and the missing Composite goes unreported.
    gone.connected = false;
    all.push_back(
        {"connection closed",
         gone,
         made,
         {},
         {{GapCause::serverAccess,
           "",
           {S::windowList, S::screens, S::capture, S::windowControl, S::applications, S::hotKeys,
            S::keyMonitor, S::eventPoster, S::floatingPanels, S::motionPreference, S::overlays}},
          {GapCause::notInThisVersion, "", {S::loginItems}}},
         {S::windowList, S::screens, S::capture, S::windowControl, S::applications,
          S::floatingPanels, S::motionPreference, S::overlays}});
    return all;
}

TEST(X11DesktopFactsTest, FactsMakeTheGapsTheyExplain) {
    for (const FactsCase& c : cases()) {
        SCOPED_TRACE(c.name);
        const AvailabilityReport report = x11AvailabilityReport(c.facts, c.existing, c.startGaps);
        EXPECT_EQ(report.gaps, c.gaps);
        for (const PlatformService service : made) {
            const bool missing = std::ranges::find(c.missing, service) != c.missing.end();
            EXPECT_EQ(report.has(service), !missing) << static_cast<int>(service);
        }
    }
}

// The compositing manager is reported only when the facts have one and the server is still
// connected.
TEST(X11DesktopFactsTest, ACompositingManagerCountsOnlyWhileTheServerAnswers) {
    X11DesktopFacts facts = fullDesktop();
    EXPECT_TRUE(x11AvailabilityReport(facts, made, {}).compositingManager);
    facts.compositingManager = false;
    EXPECT_FALSE(x11AvailabilityReport(facts, made, {}).compositingManager);
    facts = fullDesktop();
    facts.connected = false;
    EXPECT_FALSE(x11AvailabilityReport(facts, made, {}).compositingManager);
}

} // namespace
} // namespace quillet
