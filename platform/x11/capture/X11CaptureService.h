// CaptureService on the X server: Composite, Damage and XFixes are required (checked once at
// creation: without them there is no service and capture is reported missing); MIT-SHM is
// used when the server can share memory with us, else frames are read with plain GetImage.
// All X work happens on one capture thread with a connection of its own.
#pragma once

#include "core/common/Result.h"
#include "platform/CaptureService.h"

#include <memory>
#include <string>

namespace quillet {

class CaptureThread;

struct X11CaptureOptions {
    // False reads every frame with plain GetImage, as on a display that refuses shared
    // memory.
    bool useSharedMemory = true;
};

class X11CaptureService final : public CaptureService {
public:
    // `displayName` empty means $DISPLAY. Fails with unavailable (saying which extension is
    // missing) when capture is not possible on this server.
    static Result<std::unique_ptr<X11CaptureService>> create(const std::string& displayName = {},
                                                             X11CaptureOptions options = {});
    ~X11CaptureService() override;

    void startStream(CaptureConfiguration configuration, CaptureHandlers handlers,
                     StartCompletion completion) override;
    void thumbnail(WindowId window, Size pixelSize, ThumbnailCompletion completion) override;

private:
    explicit X11CaptureService(std::unique_ptr<CaptureThread> thread);

    std::unique_ptr<CaptureThread> thread;
};

} // namespace quillet
