// When the pin button appears, stays, fades and stays away. The pointer must rest in one
// window's corner for `dwellDuration`; the button then stays at least `minimumShowDuration`
// and for as long as the pointer is on it, then fades, and that window is suppressed until the
// pointer leaves its corner. Time is a monotonic clock in seconds, passed in by the caller.
#pragma once

#include <cstdint>
#include <optional>

namespace quillet {

class HoverTriggerState {
public:
    static constexpr double dwellDuration = 0.6;
    static constexpr double minimumShowDuration = 2.0;

    // What the caller does with the button after an update.
    enum class Effect {
        none,
        show,
        hide,
        fadeOut,
    };

    std::optional<std::uint32_t> targetID() const { return target; }
    std::optional<double> shownAt() const { return shown; }

    bool isVisible() const { return shown.has_value(); }
    // The larger corner area applies while the button is up or suppressed, so moving from the
    // corner onto the button never loses the window.
    bool usesExpandedRegion() const { return shown.has_value() || suppressed.has_value(); }
    // The button is up or about to come up: the caller re-reads the window list instead of
    // trusting its cache.
    bool requiresFreshHit(double time) const;

    // `interacting`: the pointer is on the visible button or pressing it.
    Effect update(std::optional<std::uint32_t> targetID, double time, bool interacting);
    void reset() { *this = HoverTriggerState(); }
    // The button was used (or dismissed): it goes, and the window stays suppressed while the
    // pointer remains in its corner.
    void dismissCurrentTarget();

private:
    std::optional<std::uint32_t> target;
    std::optional<double> shown;
    double enteredAt = 0;
    // Equal to `target` when present; `shown` is absent whenever this is present.
    std::optional<std::uint32_t> suppressed;
};

} // namespace quillet
