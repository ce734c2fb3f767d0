// Live capture of a window, a rectangle of a window or a rectangle of a display, and one-shot
// window thumbnails. When capture is unavailable (the X server lacks Composite, Damage or
// XFixes, or the session is Wayland-native) every start and thumbnail fails with
// ErrorCode::unavailable and Permissions reports screen capture as not granted.
//
// Threads: startStream and thumbnail return at once; their completions, and every frame and
// error of a stream, arrive on the capture thread (or synchronously inside the call, as the
// fake desktop does), never on the main thread. Frames of one stream arrive one at a time, in
// order. Stream calls are safe from any thread and never block on the X server.
#pragma once

#include "core/common/Result.h"
#include "core/geometry/Rect.h"
#include "core/geometry/Size.h"
#include "platform/FramePresentation.h"
#include "platform/Identifiers.h"
#include "platform/PixelImage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace quillet {

// A whole window, at its own pixel size.
struct WindowCaptureSource {
    WindowId window = 0;

    friend bool operator==(const WindowCaptureSource&, const WindowCaptureSource&) = default;
};

// A rectangle of a window, kept as fractions (0..1) of the window's width and height from its
// top-left corner so it follows the window when it is resized. Each frame is cropped with
// relativeCropRect (core/geometry/RelativeCrop.h); a frame with nothing left is dropped.
// Without `relativeRect` the whole window is delivered.
struct WindowRegionCaptureSource {
    WindowId window = 0;
    std::optional<Rect> relativeRect = {};

    friend bool operator==(const WindowRegionCaptureSource&,
                           const WindowRegionCaptureSource&) = default;
};

// A rectangle of one display. `rect` is in window-server space. The listed windows (our own
// mini windows, previews and overlays) never appear in the picture.
struct DisplayRegionCaptureSource {
    DisplayId display = 0;
    Rect rect = {};
    std::vector<WindowId> excludedWindows = {};

    friend bool operator==(const DisplayRegionCaptureSource&,
                           const DisplayRegionCaptureSource&) = default;
};

using CaptureSource =
    std::variant<WindowCaptureSource, WindowRegionCaptureSource, DisplayRegionCaptureSource>;

struct CaptureConfiguration {
    CaptureSource source = {};
    // Frames are scaled to fit this box in device pixels keeping the source's shape
    // (FrameFit::fitted, so a source of the box's shape fills it), once, off the main thread,
    // averaging the area each pixel covers when shrinking; an empty size delivers the source's
    // own pixel size. A region is cropped first, so only its crop is scaled.
    Size outputSize = {};
    // At most this many frames a second reach onFrame; values below 1 count as 1.
    int frameRate = 30;
    // A second box each grab is also scaled to fit, from the same pixels, for a second view of
    // the stream shown at another size at the same time; empty for none.
    Size secondaryOutputSize = {};
};

struct CapturedFrame {
    PixelImage image = {};
    // 1 for a stream's first frame, then counting up by one per delivered frame.
    std::uint64_t sequence = 0;
    // The same grab at the secondary output size; null when there is none.
    PixelImage secondaryImage = {};
    // The generation of the presentation `image` was put into its window under; 0 when it
    // was not put (no presentation, another size, no shared memory, or the window gone).
    std::uint64_t presentedUnder = 0;
};

// How a stream's pixels travel from the display server: through memory shared with it, or
// copied over the connection (a remote or sandboxed display). `none` before the first read.
enum class CaptureReadPath { none, sharedMemory, plain };

// Why a stream is not delivering frames at the moment. A window that stops changing sends no
// frames (an unchanged picture costs nothing), and that silence is `still`; `stalled` means
// the source cannot be read even if it changes (minimised, unmapped, off the current
// desktop), so the last frame is all there is.
enum class CaptureActivity {
    starting, // running, no frame delivered yet
    delivering,
    still,
    stalled,
    stopped,
};

struct CaptureHandlers {
    std::function<void(CapturedFrame)> onFrame = {};
    // Called at most once, when the stream ends by itself (the source window was destroyed:
    // ErrorCode::notFound; the display went away or the server failed: unavailable). No frame
    // follows it.
    std::function<void(Error)> onError = {};
};

class CaptureStream {
public:
    // Destroying a stream stops it.
    virtual ~CaptureStream() = default;

    // Takes effect from the next frame.
    virtual void setFrameRate(int framesPerSecond) = 0;
    // As CaptureConfiguration's output sizes. A change delivers a frame at the new sizes even
    // when the picture did not change; setting the current sizes again does nothing.
    virtual void setOutputSizes(Size primary, Size secondary) = 0;
    void setOutputSize(Size pixelSize) { setOutputSizes(pixelSize, {}); }
    // Frames of the presentation's size are drawn into its window from the next frame on;
    // none draws nothing. A stream that cannot present (no shared memory with the server, the
    // window gone) delivers its frames unpresented.
    virtual void setPresentation(std::optional<FramePresentation> presentation) = 0;
    virtual CaptureActivity activity() const = 0;
    // How the last frame was read.
    virtual CaptureReadPath readPath() const = 0;
    // Idempotent. When it returns, no handler of this stream is running or will run again
    // (except when called from inside a handler, which may finish).
    virtual void stop() = 0;
};

class CaptureService {
public:
    using StartCompletion = std::function<void(Result<std::shared_ptr<CaptureStream>>)>;
    using ThumbnailCompletion = std::function<void(Result<PixelImage>)>;

    virtual ~CaptureService() = default;

    // Starts a stream; `completion` is called exactly once, with the running stream or the
    // reason it could not start (window gone: notFound; display gone: notFound; capture
    // missing: unavailable). Nothing is delivered to `handlers` before the completion.
    virtual void startStream(CaptureConfiguration configuration, CaptureHandlers handlers,
                             StartCompletion completion) = 0;

    // One still picture of the window alone, scaled to fit `pixelSize` keeping its shape.
    virtual void thumbnail(WindowId window, Size pixelSize, ThumbnailCompletion completion) = 0;
};

} // namespace quillet
