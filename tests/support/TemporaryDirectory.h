// A fresh directory of the test's own under the system's temporary directory (mode 0700, a
// unique name), removed with everything in it when the object goes. A directory that cannot
// be made fails the running test; path() is then empty.
#pragma once

#include <filesystem>
#include <string>

namespace quillet::test {

class TemporaryDirectory {
public:
    // The name starts with `prefix` ("quillet-prefs" gives /tmp/quillet-prefs-AbC123).
    explicit TemporaryDirectory(const std::string& prefix = "quillet-test");
    TemporaryDirectory(TemporaryDirectory&& other) noexcept;
    TemporaryDirectory& operator=(TemporaryDirectory&& other) noexcept;
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    ~TemporaryDirectory();

    const std::filesystem::path& path() const { return root; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return root / name; }

private:
    void remove();

    std::filesystem::path root;
};

} // namespace quillet::test
