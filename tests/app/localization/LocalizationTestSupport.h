// Test scaffolding for the localization tests: an in-memory preferences domain and
// locale environment variables that are put back afterwards.
#pragma once

#include "core/preferences/AppPreferencesDomain.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quillet::test {

// Installs a fresh in-memory preferences domain for its lifetime and reinstalls whatever was there
// before on destruction; copying is deleted because two copies would restore twice.
class ScopedPreferences {
public:
    ScopedPreferences() : previous(AppPreferencesDomain::install(store)) {}
    ~ScopedPreferences() { AppPreferencesDomain::install(previous); }
    ScopedPreferences(const ScopedPreferences&) = delete;
    ScopedPreferences& operator=(const ScopedPreferences&) = delete;

    // Writes the raw string under "language" and ignores the result, so tests can store
    // unnormalized values such as "English" or "system".
    void setLanguage(const std::string& raw) { (void)store->set("language", raw); }

    std::shared_ptr<MemoryPreferenceStore> store = std::make_shared<MemoryPreferenceStore>();

private:
    std::shared_ptr<PreferenceStore> previous;
};

// Sets the locale variables for the scope; unset ones are removed.
class ScopedLocaleEnvironment {
public:
    explicit ScopedLocaleEnvironment(std::optional<QByteArray> language,
                                     std::optional<QByteArray> lang = {}) {
        // LC_ALL and LC_MESSAGES are cleared too, so only the variables passed in can influence
        // the chosen locale.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            // Only variables that were set are saved, so the destructor can tell set-but-empty
            // from unset.
            if (qEnvironmentVariableIsSet(name))
                saved[name] = qgetenv(name);
            qunsetenv(name);
        }
        if (language)
            qputenv("LANGUAGE", *language);
        if (lang)
            qputenv("LANG", *lang);
    }
    // Nested scopes unwind in reverse, so each one restores what the enclosing scope had set.
    ~ScopedLocaleEnvironment() {
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            if (auto it = saved.find(name); it != saved.end())
                qputenv(name, it->second);
            else
                qunsetenv(name);
        }
    }
    ScopedLocaleEnvironment(const ScopedLocaleEnvironment&) = delete;
    ScopedLocaleEnvironment& operator=(const ScopedLocaleEnvironment&) = delete;

private:
    std::map<std::string, QByteArray> saved;
};

} // namespace quillet::test
