// The figures `quillet stats` shows, read from the mini windows' controllers.
#pragma once

#include "core/cli/StatisticsReport.h"

#include <string>
#include <vector>

namespace quillet {

class FloatingWindowController;

MiniWindowStatistics miniWindowStatistics(const FloatingWindowController& controller);
// The whole text of `quillet stats` for these mini windows, in their order.
std::string miniWindowStatisticsReport(const std::vector<FloatingWindowController*>& controllers);

} // namespace quillet
