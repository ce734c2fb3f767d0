/*
 * Reads rectangles of a drawable through a reused MIT-SHM segment when shared memory is on and one
 * can be made, else through plain GetImage into a reused vector. Each read records the frame's
 * largest size in frameNeed, and finishFrame uses readBufferSize to shrink either buffer once the
 * frame's reads need far less. X errors become Error values through readError, so a vanished or
 * shrunken drawable is notFound.
 */
#include "platform/x11/capture/ImageReader.h"

#include "platform/x11/XReply.h"

#include <algorithm>

namespace quillet {

namespace {

// A read that asks for more than the drawable holds (it was resized since its geometry was
// read) is as stale as one whose drawable is gone.
Error readError(const xcb_generic_error_t& error, const char* request) {
    if (isVanishedWindowError(&error) || error.error_code == xBadMatch ||
        error.error_code == xBadPixmap) {
        return {ErrorCode::notFound, "the window's picture is no longer there"};
    }
    // Any other X error keeps its code and is reported with the request's name.
    return errorFromX(error, request);
}

} // namespace

std::size_t readBufferSize(std::size_t current, std::size_t needed) {
    constexpr std::size_t granule = 256 * 1024;
    // Room for an eighth more, rounded up to whole 256 KiB steps: needed 1,000,000 gives
    // 1,125,000, which becomes 5 steps, 1,310,720 bytes.
    const std::size_t wanted = (needed + needed / 8 + granule - 1) / granule * granule;
    // With current 8,388,608 and needed 1,000,000 the read fits, but 1,310,720 is not above a
    // quarter (2,097,152), so the smaller size is returned and finishFrame gives the buffer back.
    if (current >= needed && wanted > current / 4) {
        return current;
    }
    return std::max(wanted, granule);
}

ImageReader::ImageReader(xcb_connection_t* connection, SharedMemorySupport& sharedMemory)
    : c(connection), shm(sharedMemory), segment(connection, sharedMemory) {}

Result<RawImage> ImageReader::read(xcb_drawable_t drawable, PixelRect rect, int depth) {
    if (rect.isEmpty()) {
        return fail(ErrorCode::invalidData, "an empty rectangle has no picture");
    }
    const std::size_t bytes = std::size_t(rect.width) * 4 * std::size_t(rect.height);
    // Kept as the largest read of the frame, so finishFrame judges the buffers by the biggest
    // rectangle rather than the last one.
    frameNeed = std::max(frameNeed, bytes);
    // When ensureSegment fails, create has already turned shared memory off, so this read and
    // every later one go through readPlain.
    if (shm.isEnabled() && ensureSegment(bytes)) {
        auto shared = readShared(drawable, rect, depth);
        if (shared) {
            // lastShared changes only on success, so a failed read leaves the previous answer.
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
                          XCB_IMAGE_FORMAT_Z_PIXMAP, segment.id(), 0),
        &rawError));
    XErrorPtr error(rawError);
    if (error) {
        return std::unexpected(readError(*error, "ShmGetImage"));
    }
    if (!reply) {
        return fail(ErrorCode::unavailable, "the X server connection was lost");
    }
    // The pixels stay in the segment, so the returned image is overwritten by the next shared read
    // and lost if finishFrame releases the segment.
    return RawImage{segment.data(), rect.width, rect.height, std::size_t(rect.width) * 4, depth};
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
    // The reply's length is checked before copying so a short reply is never read past its end.
    if (length < stride * std::size_t(rect.height)) {
        return fail(ErrorCode::invalidData, "the X server sent a picture of an unexpected size");
    }
    const std::uint8_t* bytes = xcb_get_image_data(reply.get());
    // assign reuses the vector's capacity, so reads of the same size or smaller allocate nothing.
    plain.assign(bytes, bytes + stride * std::size_t(rect.height));
    return RawImage{plain.data(), rect.width, rect.height, stride, depth};
}

void ImageReader::finishFrame() {
    if (frameNeed == 0) {
        return;
    }
    if (segment.isAttached() && readBufferSize(segment.size(), frameNeed) < segment.size()) {
        segment.release();
    }
    if (readBufferSize(plain.capacity(), frameNeed) < plain.capacity()) {
        // Swapping with an empty vector gives the capacity back, which clear would keep.
        std::vector<std::uint8_t>().swap(plain);
    }
    frameNeed = 0;
}

bool ImageReader::ensureSegment(std::size_t needed) {
    // A larger segment is reused as is; otherwise create replaces it with one sized by
    // readBufferSize(0, needed).
    if (segment.isAttached() && segment.size() >= needed) {
        return true;
    }
    return segment.create(readBufferSize(0, needed));
}

} // namespace quillet
