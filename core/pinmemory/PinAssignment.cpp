/*
 * Assigns remembered pins to windows greedily. It first lists every request–candidate pair that
 * matchPinIdentity accepts. It then keeps picking the best pairing that is still allowed and
 * taking it, until none is left. Taking a pairing updates per-candidate state (pinned whole, taken
 * at all, regions shown) that both the allowed test and the tie-break read, so each choice shapes
 * the later ones.
 */
#include "core/pinmemory/PinAssignment.h"

#include <algorithm>
#include <tuple>

namespace quillet {

namespace {

struct Pairing {
    PinIdentityMatch strength;
    std::size_t candidate;
    std::size_t request;
};

} // namespace

std::vector<std::optional<std::size_t>> assignPins(std::span<const PinRequest> requests,
                                                   std::span<const PinCandidate> candidates) {
    std::vector<Pairing> pairings;
    for (std::size_t r = 0; r < requests.size(); ++r)
        for (std::size_t c = 0; c < candidates.size(); ++c)
            if (auto match = matchPinIdentity(requests[r].rule, candidates[c].identity))
                pairings.push_back({*match, c, r});
    // This state is seeded from what mini windows already show, so existing pins count as taken.
    std::vector<std::optional<std::size_t>> assigned(requests.size());
    std::vector<bool> wholeTaken(candidates.size());
    std::vector<bool> anyTaken(candidates.size());
    std::vector<std::vector<Rect>> crops(candidates.size());
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        wholeTaken[c] = candidates[c].pinnedWhole;
        anyTaken[c] = candidates[c].pinnedWhole || !candidates[c].pinnedCrops.empty();
        crops[c] = candidates[c].pinnedCrops;
    }
    auto take = [&](const Pairing& pairing) {
        const PinRequest& request = requests[pairing.request];
        const std::size_t c = pairing.candidate;
        if (request.crop) {
            // A region pin leaves the whole window free, and distinct regions may share one
            // candidate.
            crops[c].push_back(*request.crop);
        } else {
            wholeTaken[c] = true;
        }
        anyTaken[c] = true;
        assigned[pairing.request] = c;
    };
    auto allowed = [&](const Pairing& pairing) {
        const PinRequest& request = requests[pairing.request];
        // Each request is assigned at most once, which also bounds the loop below.
        if (assigned[pairing.request])
            return false;
        if (!request.crop)
            return !wholeTaken[pairing.candidate];
        // Only an identical Rect is refused; an overlapping but different region is allowed.
        return std::ranges::find(crops[pairing.candidate], *request.crop) ==
               crops[pairing.candidate].end();
    };
    // One pairing at a time, the best of those still allowed: the strongest match; between
    // equals a window nobody took yet (so pins of several windows of one application spread
    // over them), then the most recently active window, then the pin saved first.
    auto better = [&](const Pairing& a, const Pairing& b) {
        if (a.strength != b.strength)
            return a.strength > b.strength;
        // Example: with equal matches for windows 0 and 1, where window 0 already shows a region,
        // window 1 wins because no pin took it yet.
        if (anyTaken[a.candidate] != anyTaken[b.candidate])
            return !anyTaken[a.candidate];
        return std::tie(a.candidate, a.request) < std::tie(b.candidate, b.request);
    };
    // Each round assigns one request, so there are at most requests.size() rounds, each scanning
    // every pairing.
    for (;;) {
        const Pairing* best = nullptr;
        for (const Pairing& pairing : pairings)
            if (allowed(pairing) && (!best || better(pairing, *best)))
                best = &pairing;
        if (!best)
            break;
        take(*best);
    }
    return assigned;
}

} // namespace quillet
