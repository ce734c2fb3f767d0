/*
 * Setters write into the shared StreamControl, then post a request so that the capture thread acts
 * on the change; stop() marks the control stopped before it posts.
 */
#include "platform/x11/capture/X11CaptureStream.h"

namespace quillet {

void X11CaptureStream::setFrameRate(int framesPerSecond) {
    control->setFrameRate(framesPerSecond);
    CaptureRequest wake = WakeRequest{};
    queue->post(wake);
}

void X11CaptureStream::setOutputSizes(Size primary, Size secondary) {
    if (control->setOutputSizes({primary, secondary})) {
        CaptureRequest refresh = RefreshRequest{control->id};
        queue->post(refresh);
    }
}

void X11CaptureStream::stop() {
    control->stop();
    // The exchange makes the release post only once, although the destructor calls stop() again.
    if (!released.exchange(true)) {
        CaptureRequest release = ReleaseRequest{control->id};
        queue->post(release);
    }
}

} // namespace quillet
