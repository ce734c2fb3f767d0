// The desktop's preferred interface languages, read from this process's locale
// environment at each call. There is no notification when they change: a running
// process keeps the environment it was started with.
#pragma once

#include <string>
#include <vector>

namespace quillet {

// Most preferred first, e.g. {"de_AT", "en"}.
std::vector<std::string> systemPreferredLanguages();

} // namespace quillet
