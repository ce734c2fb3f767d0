// The levels of this program's floating windows: previews at 3, mini windows one above, so a
// mini window always floats over every preview; the pin button over both, and the region
// selection overlay and the cursor ring over everything. X11 has only one "always on top"
// layer, so the order inside it is kept here: whenever a panel comes to the front, every
// visible panel of a higher level is raised over it again, in the order those were last
// brought forward. Main thread only.
#pragma once

#include <QWidget>

#include <optional>

namespace quillet {

class WindowPresentationLevels {
public:
    WindowPresentationLevels() = delete;

    static constexpr int preview = 3;
    static constexpr int mini = preview + 1;
    static constexpr int pinButton = 101;
    static constexpr int overlay = 1000;

    // A frameless tool window that stays above ordinary windows and never takes focus.
    static Qt::WindowFlags panelFlags();
    // Gives the panel its flags and records its level; call before it is first shown.
    static void setLevel(QWidget& panel, int level);
    // A frameless window the window manager never sees (override-redirect): never focused,
    // never moved or decorated by it, on every desktop.
    static Qt::WindowFlags overlayFlags();
    // Gives the overlay its flags and records its level; call before it is first shown.
    static void setOverlayLevel(QWidget& overlay, int level);
    // The level set with setLevel, or nothing for other windows.
    static std::optional<int> level(const QWidget& panel);
    // Shows and raises the panel, then raises the visible panels of higher levels over it.
    static void orderFront(QWidget& panel);
};

} // namespace quillet
