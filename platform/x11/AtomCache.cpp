/*
 * Maps atom names to atoms for one connection. The constructor sends every preload request before
 * waiting for any reply, so all of them cost one round trip. get looks up under the mutex and, on
 * a miss, interns the name and waits for the reply while still holding the lock.
 */
#include "platform/x11/AtomCache.h"

#include "platform/x11/XReply.h"

#include <vector>

namespace quillet {

namespace {

xcb_intern_atom_cookie_t intern(xcb_connection_t* c, std::string_view name) {
    // only_if_exists is 0, so the server creates the atom if needed. Any answered request
    // therefore names a real atom.
    return xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data());
}

} // namespace

// No lock is taken here because no other thread can reach the object during construction.
AtomCache::AtomCache(xcb_connection_t* connection, std::span<const std::string_view> preload)
    : connection(connection) {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(preload.size());
    for (auto name : preload) {
        cookies.push_back(intern(connection, name));
    }
    // The cookie iterator advances in step with the names, so each reply is stored under the name
    // it was sent for. Names whose reply failed are left out, and get asks again for them later.
    auto cookie = cookies.begin();
    for (auto name : preload) {
        XReply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection, *cookie++, nullptr));
        if (reply) {
            atoms.emplace(std::string(name), reply->atom);
        }
    }
}

xcb_atom_t AtomCache::get(std::string_view name) {
    std::lock_guard lock(mutex);
    // The transparent Hash and equal_to<> let a string_view be looked up without building a
    // std::string.
    if (auto found = atoms.find(name); found != atoms.end()) {
        return found->second;
    }
    XReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, intern(connection, name), nullptr));
    if (!reply) {
        return XCB_ATOM_NONE;
    }
    // The lock is still held, so concurrent misses on one name are serialised and the name is
    // stored once.
    atoms.emplace(std::string(name), reply->atom);
    return reply->atom;
}

} // namespace quillet
