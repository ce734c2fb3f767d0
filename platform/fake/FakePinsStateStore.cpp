/*
 * Keeps the state file as text, so load and save round-trip through the real parser and
 * serializer. load counts calls and moves unreadable text aside, leaving no file behind. savedPins
 * reads the same text with no side effects.
 */
#include "platform/fake/FakePinsStateStore.h"

#include "core/pinmemory/PinsStateFile.h"

namespace quillet {

std::vector<SavedPin> FakePinsStateStore::load() {
    ++loads;
    if (!content)
        return {};
    auto pins = parsePinsState(*content);
    if (!pins) {
        setAside.push_back(*content);
        content.reset();
        return {};
    }
    return std::move(*pins);
}

Status FakePinsStateStore::save(std::span<const SavedPin> pins) {
    ++saves;
    if (saveFailure)
        return std::unexpected(*saveFailure);
    content = serializePinsState(pins);
    return {};
}

// Cannot fail, and changes neither the save nor the load count.
Status FakePinsStateStore::forget() {
    content.reset();
    return {};
}

std::vector<SavedPin> FakePinsStateStore::savedPins() const {
    if (!content)
        return {};
    auto pins = parsePinsState(*content);
    return pins ? std::move(*pins) : std::vector<SavedPin>{};
}

} // namespace quillet
