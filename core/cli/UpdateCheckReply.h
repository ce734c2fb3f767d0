// What `quillet check-updates` answers once its check has ended: the update window's title and
// detail lines, in the user's language. A release on offer, an up-to-date program, one that
// needs a newer system and no release at all go to standard output and exit 0; a failed check
// goes to standard error and exits 1, as does a check that ended without an answer because
// Quillet was quitting.
#pragma once

#include "core/cli/CommandReply.h"
#include "core/updates/UpdateCheckPresentation.h"

#include <functional>
#include <string>

namespace quillet {

CommandReply updateCheckReply(const UpdateCheckFacts& facts,
                              const std::function<std::string(const LocalizedMessage&)>& localize);

} // namespace quillet
