// Which mini window's preview shows across the whole application, and when the last one went:
// hovering another mini window while a preview shows, or within `switchGrace` of it hiding,
// shows the next preview at once instead of after the full delay. Time is seconds of a
// monotonic clock, passed in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace quillet {

// Names one mini window's preview: a random UUID made per mini window, as its 16 bytes.
using PreviewIdentity = std::array<std::uint8_t, 16>;

class PreviewHoverSession {
public:
    static constexpr double switchGrace = 0.35;
    // How long a preview waits after the pointer left both windows before it hides.
    static constexpr double hideDelay = 0.12;

    std::optional<PreviewIdentity> activeID() const { return active; }
    std::optional<double> dismissedAt() const { return dismissed; }

    // The delay before a hovered mini window shows its preview: 0 while another preview shows
    // or within the grace after one hid, otherwise `initialDelay`.
    double delay(double now, double initialDelay) const;
    void didShow(const PreviewIdentity& id);
    // Only the active preview's report counts; a stale one changes nothing.
    void didHide(const PreviewIdentity& id, double now);
    void reset() { *this = PreviewHoverSession(); }

private:
    std::optional<PreviewIdentity> active;
    std::optional<double> dismissed;
};

} // namespace quillet
