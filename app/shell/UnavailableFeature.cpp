/*
 * Writes one line naming the feature to standard error and does nothing else.
 */
#include "app/shell/UnavailableFeature.h"

#include <cstdio>

namespace quillet {

void reportUnavailableFeature(const char* feature) {
    std::fprintf(stderr, "quillet: %s is not available in this version\n", feature);
}

} // namespace quillet
