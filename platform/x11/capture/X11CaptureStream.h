// The handle of one running stream, given to the owner. Every call is safe from any thread and
// returns without waiting for the X server: changes go to the capture thread as requests.
#pragma once

#include "platform/CaptureService.h"
#include "platform/x11/capture/CommandQueue.h"
#include "platform/x11/capture/StreamControl.h"

#include <atomic>
#include <memory>

namespace quillet {

class X11CaptureStream final : public CaptureStream {
public:
    X11CaptureStream(std::shared_ptr<StreamControl> control, std::shared_ptr<CommandQueue> queue)
        : control(std::move(control)), queue(std::move(queue)) {}
    ~X11CaptureStream() override { stop(); }

    void setFrameRate(int framesPerSecond) override;
    void setOutputSizes(Size primary, Size secondary) override;
    void setPresentation(std::optional<FramePresentation> presentation) override {
        control->setPresentation(std::move(presentation));
    }
    CaptureActivity activity() const override { return control->activity(); }
    CaptureReadPath readPath() const override { return control->readPath(); }
    void stop() override;

private:
    std::shared_ptr<StreamControl> control;
    std::shared_ptr<CommandQueue> queue;
    std::atomic<bool> released{false};
};

} // namespace quillet
