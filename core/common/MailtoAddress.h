// The one kind of mail address Quillet hands to the desktop: "mailto:" and a single plain
// address, with no headers, body or attachments a mail program would act on.
#pragma once

#include <string_view>

namespace quillet {

// "name@example.org": letters, digits and ._%+- before the "@", a dotted host of letters,
// digits, "-" and "." after it.
bool isPlainMailAddress(std::string_view address);
// "mailto:" (any case) followed by a plain mail address and nothing else.
bool isPlainMailtoAddress(std::string_view url);

} // namespace quillet
