#include "core/preferences/AppPreferencesDomain.h"

#include "core/notifications/NotificationCenter.h"
#include "core/preferences/PreferenceNotifications.h"

#include <utility>

namespace quillet {

namespace {

std::shared_ptr<PreferenceStore>& current() {
    static std::shared_ptr<PreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
    return store;
}

// Forwards to the installed store and announces each change after it. A write the store
// could not save is still in effect for this run, so it is announced too.
class AnnouncingStore final : public PreferenceStore {
public:
    std::optional<PreferenceValue> object(std::string_view key) const override {
        return current()->object(key);
    }
    Status set(std::string_view key, PreferenceValue value) override {
        Status status = current()->set(key, std::move(value));
        announce();
        return status;
    }
    Status remove(std::string_view key) override {
        Status status = current()->remove(key);
        announce();
        return status;
    }
    std::vector<std::string> keys() const override { return current()->keys(); }
    std::map<std::string, std::string> untypedEntries() const override {
        return current()->untypedEntries();
    }

private:
    static void announce() {
        NotificationCenter::defaultCenter().post(PreferenceNotification::preferencesDidChange);
    }
};

} // namespace

PreferenceStore& AppPreferencesDomain::defaults() {
    static AnnouncingStore front;
    return front;
}

std::shared_ptr<PreferenceStore>
AppPreferencesDomain::install(std::shared_ptr<PreferenceStore> store) {
    if (!store)
        store = std::make_shared<MemoryPreferenceStore>();
    return std::exchange(current(), std::move(store));
}

} // namespace quillet
