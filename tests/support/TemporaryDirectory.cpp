/*
 * Implements TemporaryDirectory. The constructor stores the mkdtemp result only on success, a move
 * hands the path over and leaves the source empty, and remove() deletes the tree at most once,
 * because an empty root means there is nothing to delete.
 */
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdlib.h>
#include <utility>

namespace quillet::test {

TemporaryDirectory::TemporaryDirectory(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp rewrites the trailing XXXXXX in place inside the string's own buffer.
    if (!::mkdtemp(pattern.data())) {
        ADD_FAILURE() << "cannot make a temporary directory " << pattern << ": "
                      << std::strerror(errno);
        return;
    }
    root = pattern;
}

TemporaryDirectory::TemporaryDirectory(TemporaryDirectory&& other) noexcept
    : root(std::exchange(other.root, {})) {}

TemporaryDirectory& TemporaryDirectory::operator=(TemporaryDirectory&& other) noexcept {
    if (this != &other) {
        // Deletes this object's own directory before taking the other's, so it does not leak.
        remove();
        root = std::exchange(other.root, {});
    }
    return *this;
}

TemporaryDirectory::~TemporaryDirectory() {
    remove();
}

void TemporaryDirectory::remove() {
    if (root.empty())
        return;
    // The error_code overload does not throw, so the destructor cannot throw here.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    root.clear();
}

} // namespace quillet::test
