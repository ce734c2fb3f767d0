// Fuzz target: the preferences file reader. Whatever the file holds, reading it neither
// crashes nor loses what it understood: a file it cannot use is set aside with one log line,
// and every value of a file it read survives a save and a second read.
#include "platform/linux/JsonPreferencesFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using quillet::JsonPreferencesFile;
using quillet::PreferenceValue;

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

// A folder for the whole run, in memory where the system offers that: every readable input
// is saved with an fsync.
class Folder {
public:
    Folder() {
        const fs::path base =
            fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "quillet-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            fault("cannot make a folder for the preferences file");
        path = pattern;
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    // Empties the folder for the next input.
    void clear() const {
        for (const auto& entry : fs::directory_iterator(path))
            fs::remove_all(entry.path());
    }

    fs::path path;
};

std::map<std::string, PreferenceValue> everything(const JsonPreferencesFile& store) {
    std::map<std::string, PreferenceValue> values;
    for (const std::string& key : store.keys()) {
        const auto value = store.object(key);
        if (!value)
            fault("a listed key has no value");
        values.emplace(key, *value);
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Folder folder;
    folder.clear();
    const fs::path file = folder.path / "preferences.json";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    std::vector<std::string> logged;
    const auto log = [&logged](const std::string& line) { logged.push_back(line); };
    JsonPreferencesFile store(file, log);
    if (!fs::exists(file)) {
        if (logged.size() != 1)
            fault("a file set aside is not said exactly once");
        return 0;
    }
    if (!logged.empty())
        fault("a file that was read is complained about");

    auto expected = everything(store);
    if (!store.set("fuzz.marker", true))
        fault("saving after reading failed");
    expected.insert_or_assign("fuzz.marker", true);
    const JsonPreferencesFile reread(file, log);
    if (!logged.empty())
        fault("a saved file cannot be read again");
    if (everything(reread) != expected)
        fault("a value changed through a save and a second read");
    return 0;
}
