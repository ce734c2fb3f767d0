// The key-value store behind the preferences domain. Values keep their stored type
// (bool, integer, double, string, data) because readers decide by that type.
#pragma once

#include "core/common/Result.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillet {

using PreferenceData = std::vector<std::uint8_t>;
using PreferenceValue = std::variant<bool, std::int64_t, double, std::string, PreferenceData>;

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    // The raw stored object, or nothing when the key is absent.
    virtual std::optional<PreferenceValue> object(std::string_view key) const = 0;
    // The value is kept in memory even when saving it fails; the error says why it
    // will not survive a restart.
    virtual Status set(std::string_view key, PreferenceValue value) = 0;
    virtual Status remove(std::string_view key) = 0;
    // Every key that holds a value, in ascending byte order.
    virtual std::vector<std::string> keys() const = 0;
    // Entries kept as they were found although no value type above fits them (a hand edit or
    // another version of the program put them there), by key, as their stored text. Readers
    // see them as absent; remove() removes them too. A store that keeps only typed values
    // has none.
    virtual std::map<std::string, std::string> untypedEntries() const { return {}; }
};

// A store that lives only as long as the process: tests, and the fallback when no
// file can be used at all.
class MemoryPreferenceStore final : public PreferenceStore {
public:
    std::optional<PreferenceValue> object(std::string_view key) const override {
        auto it = values.find(key);
        if (it == values.end())
            return std::nullopt;
        return it->second;
    }
    Status set(std::string_view key, PreferenceValue value) override {
        values.insert_or_assign(std::string(key), std::move(value));
        return {};
    }
    Status remove(std::string_view key) override {
        if (auto it = values.find(key); it != values.end())
            values.erase(it);
        return {};
    }
    std::vector<std::string> keys() const override {
        std::vector<std::string> names;
        for (const auto& entry : values)
            names.push_back(entry.first);
        return names;
    }

private:
    std::map<std::string, PreferenceValue, std::less<>> values;
};

} // namespace quillet
