// The process-wide preferences domain: the one store every preference accessor reads
// and writes. The application installs its file-backed store at start; tests install
// their own in-memory one. Every write and removal through the domain is announced as
// "quilletPreferencesDidChange" on the default notification centre.
#pragma once

#include "core/preferences/PreferenceStore.h"

#include <memory>

namespace quillet {

class AppPreferencesDomain {
public:
    // The installed store behind the announcing front; an in-memory store until something
    // else is installed.
    static PreferenceStore& defaults();
    // Returns the store it replaces so that a caller can put it back. A null store
    // installs a fresh, empty in-memory one.
    static std::shared_ptr<PreferenceStore> install(std::shared_ptr<PreferenceStore> store);
};

} // namespace quillet
