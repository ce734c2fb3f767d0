// The remembered pins on disk: a versioned JSON document, and its strict reader and writer.
//
//   {"version": 1,
//    "pins": [
//      {"kind": "window",
//       "window": {"desktopFileId": "", "instance": "xterm", "class": "XTerm", "role": "",
//                  "title": "notes — Editor", "titleStem": " — Editor"},
//       "crop": {"x": 0.1, "y": 0.2, "width": 0.5, "height": 0.4},      (region pins only)
//       "miniWindow": {"x": 900, "y": 500, "width": 384, "height": 240,
//                      "scale": 1.2, "frameRate": 30, "opacity": 1.0}},
//      {"kind": "display",
//       "screen": {"name": "HDMI-1", "index": 0},
//       "rect": {"x": 0, "y": 0, "width": 640, "height": 480},
//       "miniWindow": {...}}]}
//
// The reader takes all of a file or none of it: a file it rejects is set aside by its store,
// and no pin comes back from a half-understood list. Members it does not know are ignored.
#pragma once

#include "core/common/Result.h"
#include "core/pinmemory/SavedPin.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

namespace PinsStateLimits {
inline constexpr int formatVersion = 1;
// A larger file is not read.
inline constexpr std::size_t maxFileBytes = 1024 * 1024;
// More than anyone keeps on screen; with texts at their longest the file stays well under
// maxFileBytes.
inline constexpr std::size_t maxPins = 100;
inline constexpr std::size_t maxTextBytes = PinIdentityRule::maxTextBytes;
// X11 coordinates and sizes are 16-bit.
inline constexpr double maxCoordinate = 32767;
inline constexpr int maxScreenIndex = 63;
} // namespace PinsStateLimits

// The pins in `bytes`, in their saved order. Fails with invalidData, saying why, for text
// that is larger than maxFileBytes or not JSON, a version other than formatVersion, more
// than maxPins pins, a missing or mistyped member, a text longer than maxTextBytes, or a
// number out of its range: a coordinate or size beyond maxCoordinate (sizes must be
// positive), a scale not above 0 or beyond maxCoordinate / the 1x width, a frame rate or an
// opacity outside the range of the mini window's setting, a crop that is not inside 0..1, a
// screen index outside 0..maxScreenIndex.
Result<std::vector<SavedPin>> parsePinsState(std::string_view bytes);

// The document for `pins`. Only pins the reader accepts are written (at most the first
// maxPins of those), so what is written always reads back.
std::string serializePinsState(std::span<const SavedPin> pins);

} // namespace quillet
