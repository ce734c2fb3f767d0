// What the mini window's toolbar offers: its scale, frame-rate and opacity choices, which of
// them is checked for the mini window's current values, and how the numbers are written on
// the buttons and in the menus.
#pragma once

#include <array>
#include <string>

namespace quillet::MiniWindowMenuChoices {

inline constexpr std::array<double, 8> scales = {0.5, 0.75, 1.0, 1.2, 1.5, 2.0, 3.0, 4.0};
inline constexpr std::array<int, 6> frameRates = {1, 5, 10, 24, 30, 60};
inline constexpr std::array<int, 6> opacityPercents = {10, 30, 50, 70, 85, 100};

// Two decimals at most, rounded half away from zero: "1", "1.2", "0.75", "1.25".
std::string scaleLabel(double scale);
// A panel width counts as a scale when within 0.03 of it (390 points is 1.2x).
bool isScaleChecked(double panelWidth, double scale);
// The opacity in whole percent, rounded half away from zero.
long opacityPercent(double opacity);
bool isOpacityChecked(double opacity, int percent);

} // namespace quillet::MiniWindowMenuChoices
