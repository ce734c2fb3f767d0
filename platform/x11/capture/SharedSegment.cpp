/*
 * Decides once per connection whether MIT-SHM is used and makes, attaches and gives back the
 * segments the server reads pictures into. SharedSegment::create goes through shmget, shmat and a
 * checked server attach, and any failing step calls disable, which turns shared memory off for the
 * connection so readers fall back to plain reads.
 */
#include "platform/x11/capture/SharedSegment.h"

#include "platform/x11/XReply.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace quillet {

SharedMemorySupport::SharedMemorySupport(xcb_connection_t* connection, bool wanted) {
    if (!wanted) {
        return;
    }
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    // The availability report tells the user; nothing to log here.
    if (extension == nullptr || !extension->present) {
        return;
    }
    XReply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
    if (!version) {
        disable("the X server did not answer the MIT-SHM version query");
        return;
    }
    // Shared memory is enabled only after the server has answered the version query.
    enabled = true;
}

void SharedMemorySupport::disable(const char* reason) {
    enabled = false;
    std::fprintf(stderr, "quillet: capture reads pictures without shared memory: %s\n", reason);
}

bool SharedSegment::create(std::size_t size) {
    // The old segment is detached first, so a failed create leaves none attached.
    release();
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0) {
        support.disable(
            ("no shared memory segment can be made: " + std::string(std::strerror(errno))).c_str());
        return false;
    }
    void* mapped = shmat(id, nullptr, 0);
    if (mapped == reinterpret_cast<void*>(-1)) {
        // Marked for removal before giving up, so the unmapped segment does not stay behind in the
        // system.
        shmctl(id, IPC_RMID, nullptr);
        support.disable("the shared memory segment cannot be mapped");
        return false;
    }
    const xcb_shm_seg_t seg = xcb_generate_id(c);
    // A checked request waits for the server's answer, so a refused attach is known before the
    // segment is ever used.
    XErrorPtr error(xcb_request_check(c, xcb_shm_attach_checked(c, seg, std::uint32_t(id), 0)));
    // Marked for removal now: the segment goes away once both sides have detached, even if
    // this process dies.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        // Only the local mapping has to go; the segment was already marked for removal.
        shmdt(mapped);
        support.disable("the X server cannot attach our segments (a remote or sandboxed display)");
        return false;
    }
    segment = seg;
    address = static_cast<std::uint8_t*>(mapped);
    bytes = size;
    return true;
}

void SharedSegment::release() {
    // A zero id means nothing is attached, so a second release, or the destructor after one, does
    // nothing.
    if (segment == 0) {
        return;
    }
    xcb_shm_detach(c, segment);
    // The flush sends the detach at once instead of leaving it buffered until the next request.
    xcb_flush(c);
    shmdt(address);
    segment = 0;
    address = nullptr;
    bytes = 0;
}

} // namespace quillet
