// FloatingPanels on X11: EWMH states and ICCCM protocols set on the panel's window while it is
// still unmapped (the toolkit merges its own _NET_WM_STATE with ours when it maps it).
#pragma once

#include "platform/FloatingPanels.h"
#include "platform/x11/XConnection.h"

#include <memory>

namespace quillet {

class X11FloatingPanels final : public FloatingPanels {
public:
    explicit X11FloatingPanels(std::shared_ptr<XConnection> connection);

    Status configurePanel(WindowId window) override;

private:
    std::shared_ptr<XConnection> connection;
};

} // namespace quillet
