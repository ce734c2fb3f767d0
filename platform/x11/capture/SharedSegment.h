// Memory shared with the X server through MIT-SHM: the server reads pictures into it or draws
// pictures from it without sending them over the socket.
#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>

namespace quillet {

// Whether MIT-SHM is used, decided once per connection: off when it was not wanted, when the
// server lacks it, or when the first segment is refused (then one line says why).
class SharedMemorySupport {
public:
    SharedMemorySupport(xcb_connection_t* connection, bool wanted);
    bool isEnabled() const { return enabled; }
    void disable(const char* reason);

private:
    bool enabled = false;
};

// One segment attached on one connection, given back when replaced or destroyed.
class SharedSegment {
public:
    SharedSegment(xcb_connection_t* connection, SharedMemorySupport& support)
        : c(connection), support(support) {}
    SharedSegment(const SharedSegment&) = delete;
    SharedSegment& operator=(const SharedSegment&) = delete;
    ~SharedSegment() { release(); }

    // Replaces the segment by one of `bytes`; false when none can be made, and then shared
    // memory is off for the connection.
    bool create(std::size_t bytes);
    void release();

    bool isAttached() const { return segment != 0; }
    xcb_shm_seg_t id() const { return segment; }
    std::uint8_t* data() const { return address; }
    std::size_t size() const { return bytes; }

private:
    xcb_connection_t* c;
    SharedMemorySupport& support;
    xcb_shm_seg_t segment = 0;
    std::uint8_t* address = nullptr;
    std::size_t bytes = 0;
};

} // namespace quillet
