#include "core/localization/MessageKey.h"

#include <algorithm>
#include <unordered_map>

namespace quillet {

namespace {

// A duplicate raw value or source text would make two keys answer to the same lookup;
// checked once here rather than in every file that includes the list.
template <class Project> constexpr bool allDistinct(Project project) {
    std::array<std::string_view, messageKeyCount> values{};
    std::size_t used = 0;
    for (MessageKey key : allMessageKeys)
        if (auto value = project(key); !value.empty())
            values[used++] = value;
    std::sort(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(used));
    return std::adjacent_find(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(used)) ==
           values.begin() + static_cast<std::ptrdiff_t>(used);
}

static_assert(allDistinct([](MessageKey key) { return rawValue(key); }),
              "two entries of MessageKeyList.inc have the same raw value");
static_assert(allDistinct([](MessageKey key) { return sourceText(key); }),
              "two entries of MessageKeyList.inc have the same source text");

} // namespace

std::optional<MessageKey> messageKeyFromRawValue(std::string_view raw) {
    static const auto byRawValue = [] {
        std::unordered_map<std::string_view, MessageKey> map;
        for (MessageKey key : allMessageKeys)
            map.emplace(rawValue(key), key);
        return map;
    }();
    if (auto it = byRawValue.find(raw); it != byRawValue.end())
        return it->second;
    return std::nullopt;
}

} // namespace quillet
