/*
 * Fills message templates at run time, using the same "%%" and "%@" rules that slotCount counts at
 * compile time.
 */
#include "core/localization/MessageTemplate.h"

namespace quillet::MessageTemplate {

std::string fill(std::string_view text, std::span<const std::string> arguments) {
    std::string result;
    result.reserve(text.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "%" at the very end, or followed by anything but "%" or "@" (such as "%#@" or "%1$@"),
        // falls through and is copied unchanged; for example, fill("%@ of %%", {"3"}) gives "3 of
        // %".
        if (text[i] == '%' && i + 1 < text.size()) {
            if (text[i + 1] == '%') {
                result += '%';
                ++i;
                continue;
            }
            if (text[i + 1] == '@') {
                // A slot with no argument left adds nothing, and arguments beyond the last slot
                // are ignored.
                if (next < arguments.size())
                    result += arguments[next++];
                ++i;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

} // namespace quillet::MessageTemplate
