/*
 * Decides whether a text is a plain mail address, or a mailto URL holding only one. Characters are
 * checked against a small ASCII set and the host is checked for shape, so any "?" or "&" makes the
 * text fail.
 */
#include "core/common/MailtoAddress.h"

#include <algorithm>
#include <cctype>

namespace quillet {

namespace {

bool isAlphanumeric(char c) {
    // isalnum may accept bytes above ASCII in some locales; the extra test keeps only ASCII
    // letters and digits.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 && static_cast<unsigned char>(c) < 0x80;
}

} // namespace

bool isPlainMailAddress(std::string_view address) {
    const auto at = address.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 >= address.size())
        return false;
    const std::string_view local = address.substr(0, at);
    const std::string_view host = address.substr(at + 1);
    const bool localOk = std::ranges::all_of(local, [](char c) {
        return isAlphanumeric(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
    });
    const bool hostOk =
        std::ranges::all_of(host, [](char c) { return isAlphanumeric(c) || c == '.' || c == '-'; });
    return localOk && hostOk && host.find('.') != std::string_view::npos && host.front() != '.' &&
           host.back() != '.' && host.find("..") == std::string_view::npos;
}

bool isPlainMailtoAddress(std::string_view url) {
    constexpr std::string_view scheme = "mailto:";
    if (url.size() <= scheme.size())
        return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
            return false;
    return isPlainMailAddress(url.substr(scheme.size()));
}

} // namespace quillet
