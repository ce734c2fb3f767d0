// Results as values: every operation that can fail returns Result<T>, never throws
// across objects and never reports success through a bool plus out-parameter.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace quillet {

enum class ErrorCode {
    unavailable,      // the facility is missing (an X extension, a tray host, a file)
    notFound,         // the thing asked for does not exist (any more)
    permissionDenied, // the user or the system refused
    io,               // reading or writing failed
    invalidData,      // something arrived that cannot be understood
    network,          // a request did not complete
    cancelled,        // the caller stopped waiting
    internal,         // a fault of ours
};

// `description` is what the user sees inside a catalog message such as
// "读取窗口失败：%@", so it says what went wrong in plain words.
struct Error {
    ErrorCode code = ErrorCode::internal;
    std::string description;

    friend bool operator==(const Error&, const Error&) = default;
};

template <class T> using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(ErrorCode code, std::string description) {
    return std::unexpected<Error>(Error{code, std::move(description)});
}

} // namespace quillet
