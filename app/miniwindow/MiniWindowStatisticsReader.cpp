/*
 * Reads each mini window controller's frame-presenter figures into one statistics row, and joins
 * the rows into the report text. A controller with a target is named by its window id in hex, and
 * otherwise as "region". The capture read path becomes a short tag.
 */
#include "app/miniwindow/MiniWindowStatisticsReader.h"

#include "app/miniwindow/FloatingWindowController.h"
#include "app/miniwindow/FramePresenter.h"

namespace quillet {

namespace {

// CaptureReadPath::none, and any value outside the listed cases, falls through to "-".
const char* pathName(CaptureReadPath path) {
    switch (path) {
    case CaptureReadPath::sharedMemory:
        return "shm";
    case CaptureReadPath::plain:
        return "plain";
    case CaptureReadPath::none:
        break;
    }
    return "-";
}

} // namespace

MiniWindowStatistics miniWindowStatistics(const FloatingWindowController& controller) {
    const auto figures = controller.framePresenter().figures();
    return {
        .source = controller.target ? hexWindowId(controller.target->id) : "region",
        .title = controller.panelTitle().toStdString(),
        .deliveredPerSecond = figures.deliveredPerSecond,
        .paintedPerSecond = figures.paintedPerSecond,
        .delivered = figures.delivered,
        .painted = figures.painted,
        .outputWidth = figures.outputSize.width(),
        .outputHeight = figures.outputSize.height(),
        .capturePath = pathName(figures.readPath),
    };
}

// Rows keep the controllers' order. Every pointer is dereferenced unchecked, so none may be null.
// The report is also given FramePresenter::statisticsWindowSeconds.
std::string miniWindowStatisticsReport(const std::vector<FloatingWindowController*>& controllers) {
    std::vector<MiniWindowStatistics> rows;
    rows.reserve(controllers.size());
    for (const FloatingWindowController* controller : controllers)
        rows.push_back(miniWindowStatistics(*controller));
    return statisticsReport(rows, FramePresenter::statisticsWindowSeconds);
}

} // namespace quillet
