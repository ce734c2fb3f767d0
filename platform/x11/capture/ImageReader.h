// Reads a rectangle of a drawable (a named window pixmap, the root) into memory on the capture
// thread's connection. With MIT-SHM the pixels land in a shared segment that is kept and reused
// for every read of the same size or smaller, so a frame costs the server one copy and us no
// allocation; without it (a remote display, a container without shared IPC) plain GetImage
// brings them over the socket. Either buffer shrinks again once a frame's reads need well below
// it, so a window that was huge for a moment does not keep that memory for as long as it is
// captured.
#pragma once

#include "core/common/Result.h"
#include "platform/x11/capture/PixelGeometry.h"
#include "platform/x11/capture/SharedSegment.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillet {

// Pixels as read, 32 bits per pixel (ZPixmap at depth 24 or 32), valid until the next read of
// the same reader.
struct RawImage {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
    int depth = 24;
};

// The size of the shared segment (or plain buffer) for a read of `needed` bytes when the
// current one has `current` bytes (0: none yet). The current one is kept while the read fits
// and the size a new one would have is more than a quarter of it; otherwise the new one has
// room for an eighth more, in whole 256 KiB steps. Between the two bounds nothing changes, so
// a window resized back and forth by a little does not make a segment per step.
std::size_t readBufferSize(std::size_t current, std::size_t needed);

class ImageReader {
public:
    ImageReader(xcb_connection_t* connection, SharedMemorySupport& sharedMemory);
    ImageReader(const ImageReader&) = delete;
    ImageReader& operator=(const ImageReader&) = delete;

    // X errors come back as values: a drawable that vanished or is smaller than `rect` is
    // notFound (the caller re-reads the geometry), anything else internal.
    Result<RawImage> read(xcb_drawable_t drawable, PixelRect rect, int depth);
    // One frame's reads are over: a buffer far larger than the largest of them is given back
    // (a frame may read a large rectangle and then small ones, as a display region does, so
    // the decision waits for the whole frame).
    void finishFrame();
    // Whether the last successful read came through shared memory.
    bool lastReadWasShared() const { return lastShared; }

private:
    Result<RawImage> readShared(xcb_drawable_t drawable, PixelRect rect, int depth);
    Result<RawImage> readPlain(xcb_drawable_t drawable, PixelRect rect, int depth);
    bool ensureSegment(std::size_t needed);

    xcb_connection_t* c;
    SharedMemorySupport& shm;
    SharedSegment segment;
    std::vector<std::uint8_t> plain;
    // The largest read of the frame so far.
    std::size_t frameNeed = 0;
    bool lastShared = false;
};

} // namespace quillet
