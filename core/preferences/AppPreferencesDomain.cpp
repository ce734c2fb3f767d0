#include "core/preferences/AppPreferencesDomain.h"

#include <utility>

namespace quillet {

namespace {

std::shared_ptr<PreferenceStore>& current() {
    static std::shared_ptr<PreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
    return store;
}

} // namespace

PreferenceStore& AppPreferencesDomain::defaults() {
    return *current();
}

std::shared_ptr<PreferenceStore>
AppPreferencesDomain::install(std::shared_ptr<PreferenceStore> store) {
    if (!store)
        store = std::make_shared<MemoryPreferenceStore>();
    return std::exchange(current(), std::move(store));
}

} // namespace quillet
