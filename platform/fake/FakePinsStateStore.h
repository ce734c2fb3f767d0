// PinsStateStore in memory, for app tests. What is saved goes through the real file format,
// so a pin the file could not hold is lost here as it would be on disk. A test can put any
// text in the file's place, make saves fail, and see what was saved and how often.
#pragma once

#include "platform/PinsStateStore.h"

#include <optional>
#include <string>
#include <vector>

namespace quillet {

class FakePinsStateStore final : public PinsStateStore {
public:
    // Text the reader rejects is set aside (see setAsideTexts) and gives no pins.
    std::vector<SavedPin> load() override;
    Status save(std::span<const SavedPin> pins) override;
    Status forget() override;

    // The file's text; nothing while there is no file.
    const std::optional<std::string>& text() const { return content; }
    void setText(std::optional<std::string> text) { content = std::move(text); }
    // The pins the file holds now, read without counting as a load; empty when it holds
    // none or cannot be read.
    std::vector<SavedPin> savedPins() const;
    // Every later save fails with `error`, until cleared with nothing.
    void failSaves(std::optional<Error> error) { saveFailure = std::move(error); }
    int loadCount() const { return loads; }
    int saveCount() const { return saves; }
    // Texts load() set aside, oldest first.
    const std::vector<std::string>& setAsideTexts() const { return setAside; }

private:
    std::optional<std::string> content;
    std::optional<Error> saveFailure;
    int loads = 0;
    int saves = 0;
    std::vector<std::string> setAside;
};

} // namespace quillet
