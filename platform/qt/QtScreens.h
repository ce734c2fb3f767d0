// Screens from Qt: the displays as QScreen reports them (RandR outputs on X11), converted to
// screen space. The primary screen comes first and anchors P. The main screen is the one
// under the pointer, since other applications' active windows are not Qt's to know; the
// first screen when the pointer is on none. Used while the QGuiApplication exists.
#pragma once

#include "platform/Screens.h"

namespace quillet {

class QtScreens final : public Screens {
public:
    std::vector<Screen> screens() const override;
    std::optional<Screen> mainScreen() const override;
    double primaryMaxY() const override;
    std::optional<Point> pointerLocation() const override;
    std::unique_ptr<Subscription> observeChanges(std::function<void()> onChange) override;
};

} // namespace quillet
