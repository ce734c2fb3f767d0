// Atom names to atoms for one connection. Names passed at construction are interned together in
// one round trip; others are interned on first use and kept. Safe to use from any thread.
#pragma once

#include <xcb/xcb.h>

#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quillet {

class AtomCache {
public:
    AtomCache(xcb_connection_t* connection, std::span<const std::string_view> preload);
    AtomCache(const AtomCache&) = delete;
    AtomCache& operator=(const AtomCache&) = delete;

    // XCB_ATOM_NONE only when the server could not be asked (the connection is broken); such
    // failures are not cached, so a later call asks again.
    xcb_atom_t get(std::string_view name);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };

    xcb_connection_t* connection;
    std::mutex mutex;
    std::unordered_map<std::string, xcb_atom_t, Hash, std::equal_to<>> atoms;
};

} // namespace quillet
