#include "platform/x11/capture/ImageReader.h"

#include "platform/x11/XReply.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace quillet {

namespace {

// A read that asks for more than the drawable holds (it was resized since its geometry was
// read) is as stale as one whose drawable is gone.
Error readError(const xcb_generic_error_t& error, const char* request) {
    if (isVanishedWindowError(&error) || error.error_code == xBadMatch ||
        error.error_code == xBadPixmap) {
        return {ErrorCode::notFound, "the window's picture is no longer there"};
    }
    return errorFromX(error, request);
}

} // namespace

std::size_t readBufferSize(std::size_t current, std::size_t needed) {
    constexpr std::size_t granule = 256 * 1024;
    const std::size_t wanted = (needed + needed / 8 + granule - 1) / granule * granule;
    if (current >= needed && wanted > current / 4) {
        return current;
    }
    return std::max(wanted, granule);
}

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
    enabled = true;
}

void SharedMemorySupport::disable(const char* reason) {
    enabled = false;
    std::fprintf(stderr, "quillet: capture reads pictures without shared memory: %s\n", reason);
}

ImageReader::ImageReader(xcb_connection_t* connection, SharedMemorySupport& sharedMemory)
    : c(connection), shm(sharedMemory) {}

ImageReader::~ImageReader() {
    releaseSegment();
}

Result<RawImage> ImageReader::read(xcb_drawable_t drawable, PixelRect rect, int depth) {
    if (rect.isEmpty()) {
        return fail(ErrorCode::invalidData, "an empty rectangle has no picture");
    }
    const std::size_t bytes = std::size_t(rect.width) * 4 * std::size_t(rect.height);
    frameNeed = std::max(frameNeed, bytes);
    if (shm.isEnabled() && ensureSegment(bytes)) {
        auto shared = readShared(drawable, rect, depth);
        if (shared) {
            lastShared = true;
        }
        return shared;
    }
    auto copied = readPlain(drawable, rect, depth);
    if (copied) {
        lastShared = false;
    }
    return copied;
}

Result<RawImage> ImageReader::readShared(xcb_drawable_t drawable, PixelRect rect, int depth) {
    xcb_generic_error_t* rawError = nullptr;
    XReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, drawable, std::int16_t(rect.x), std::int16_t(rect.y),
                          std::uint16_t(rect.width), std::uint16_t(rect.height), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
        &rawError));
    XErrorPtr error(rawError);
    if (error) {
        return std::unexpected(readError(*error, "ShmGetImage"));
    }
    if (!reply) {
        return fail(ErrorCode::unavailable, "the X server connection was lost");
    }
    return RawImage{segmentData, rect.width, rect.height, std::size_t(rect.width) * 4, depth};
}

Result<RawImage> ImageReader::readPlain(xcb_drawable_t drawable, PixelRect rect, int depth) {
    xcb_generic_error_t* rawError = nullptr;
    XReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, std::int16_t(rect.x),
                      std::int16_t(rect.y), std::uint16_t(rect.width), std::uint16_t(rect.height),
                      ~0u),
        &rawError));
    XErrorPtr error(rawError);
    if (error) {
        return std::unexpected(readError(*error, "GetImage"));
    }
    if (!reply) {
        return fail(ErrorCode::unavailable, "the X server connection was lost");
    }
    const std::size_t stride = std::size_t(rect.width) * 4;
    const auto length = std::size_t(xcb_get_image_data_length(reply.get()));
    if (length < stride * std::size_t(rect.height)) {
        return fail(ErrorCode::invalidData, "the X server sent a picture of an unexpected size");
    }
    const std::uint8_t* bytes = xcb_get_image_data(reply.get());
    plain.assign(bytes, bytes + stride * std::size_t(rect.height));
    return RawImage{plain.data(), rect.width, rect.height, stride, depth};
}

void ImageReader::finishFrame() {
    if (frameNeed == 0) {
        return;
    }
    if (segment != 0 && readBufferSize(segmentSize, frameNeed) < segmentSize) {
        releaseSegment();
    }
    if (readBufferSize(plain.capacity(), frameNeed) < plain.capacity()) {
        std::vector<std::uint8_t>().swap(plain);
    }
    frameNeed = 0;
}

bool ImageReader::ensureSegment(std::size_t needed) {
    if (segment != 0 && segmentSize >= needed) {
        return true;
    }
    releaseSegment();
    const std::size_t bytes = readBufferSize(0, needed);
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) {
        shm.disable(
            ("no shared memory segment can be made: " + std::string(std::strerror(errno))).c_str());
        return false;
    }
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        shm.disable("the shared memory segment cannot be mapped");
        return false;
    }
    const xcb_shm_seg_t seg = xcb_generate_id(c);
    XErrorPtr error(xcb_request_check(c, xcb_shm_attach_checked(c, seg, std::uint32_t(id), 0)));
    // Marked for removal now: the segment goes away once both sides have detached, even if
    // this process dies.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        shmdt(address);
        shm.disable("the X server cannot attach our segments (a remote or sandboxed display)");
        return false;
    }
    segment = seg;
    segmentData = static_cast<std::uint8_t*>(address);
    segmentSize = bytes;
    return true;
}

void ImageReader::releaseSegment() {
    if (segment == 0) {
        return;
    }
    xcb_shm_detach(c, segment);
    xcb_flush(c);
    shmdt(segmentData);
    segment = 0;
    segmentData = nullptr;
    segmentSize = 0;
}

} // namespace quillet
