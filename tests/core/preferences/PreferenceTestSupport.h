// Installs a fresh in-memory preferences domain for the length of a test and counts
// the writes that reach it.
#pragma once

#include "core/preferences/AppPreferencesDomain.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace quillet {

class CountingPreferenceStore final : public PreferenceStore {
public:
    std::optional<PreferenceValue> object(std::string_view key) const override {
        return values.object(key);
    }
    Status set(std::string_view key, PreferenceValue value) override {
        ++writes;
        return values.set(key, std::move(value));
    }
    Status remove(std::string_view key) override {
        ++writes;
        if (const auto entry = untyped.find(key); entry != untyped.end())
            untyped.erase(entry);
        return values.remove(key);
    }
    std::vector<std::string> keys() const override { return values.keys(); }
    std::map<std::string, std::string> untypedEntries() const override {
        return {untyped.begin(), untyped.end()};
    }

    int writes = 0;
    // Entries of no known type, as a file written by hand or by another version holds them.
    std::map<std::string, std::string, std::less<>> untyped;

private:
    MemoryPreferenceStore values;
};

class PreferenceDomainTest : public ::testing::Test {
protected:
    void SetUp() override { previous = AppPreferencesDomain::install(store); }
    void TearDown() override { AppPreferencesDomain::install(previous); }

    std::shared_ptr<CountingPreferenceStore> store = std::make_shared<CountingPreferenceStore>();

private:
    std::shared_ptr<PreferenceStore> previous;
};

} // namespace quillet
