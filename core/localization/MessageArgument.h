// One typed argument of a message. Its kind decides how the catalog formats it when
// the message is drawn: counts and dates for the interface language, versions and
// public texts unchanged.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace quillet {

enum class MessageArgumentKind : std::uint8_t { count, date, version, publicText };

// "count", "date", "version" or "publicText".
constexpr std::string_view name(MessageArgumentKind kind) {
    switch (kind) {
    case MessageArgumentKind::count:
        return "count";
    case MessageArgumentKind::date:
        return "date";
    case MessageArgumentKind::version:
        return "version";
    case MessageArgumentKind::publicText:
        return "publicText";
    }
    return {};
}

using MessageTime = std::chrono::system_clock::time_point;

class MessageArgument {
public:
    static MessageArgument count(std::int64_t value) { return {MessageArgumentKind::count, value}; }
    static MessageArgument date(MessageTime value) { return {MessageArgumentKind::date, value}; }
    static MessageArgument version(std::string value) {
        return {MessageArgumentKind::version, std::move(value)};
    }
    static MessageArgument publicText(std::string value) {
        return {MessageArgumentKind::publicText, std::move(value)};
    }

    MessageArgumentKind kind() const { return argumentKind; }
    // Each accessor is for its own kind only: countValue for count, dateValue for date,
    // text for version and publicText.
    std::int64_t countValue() const { return std::get<std::int64_t>(payload); }
    MessageTime dateValue() const { return std::get<MessageTime>(payload); }
    const std::string& text() const { return std::get<std::string>(payload); }

    friend bool operator==(const MessageArgument&, const MessageArgument&) = default;

private:
    using Payload = std::variant<std::int64_t, MessageTime, std::string>;
    MessageArgument(MessageArgumentKind kind, Payload value)
        : argumentKind(kind), payload(std::move(value)) {}

    MessageArgumentKind argumentKind;
    Payload payload;
};

} // namespace quillet
