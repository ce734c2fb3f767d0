// The answer to an action whose feature this version does not have yet: one log line.
#pragma once

namespace quillet {

void reportUnavailableFeature(const char* feature);

} // namespace quillet
