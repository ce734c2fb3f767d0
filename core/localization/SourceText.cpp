/*
 * Builds the run-time map from source text to generated key once, as a function-local static.
 */
#include "core/localization/SourceText.h"

namespace quillet {

const std::unordered_map<std::string, MessageKey>& SourceText::keys() {
    static const auto map = [] {
        std::unordered_map<std::string, MessageKey> keys;
        for (MessageKey key : allMessageKeys)
            if (origin(key) != MessageOrigin::named)
                keys.emplace(sourceText(key), key);
        return keys;
    }();
    return map;
}

} // namespace quillet
