// The controls of the settings rows. Each is named by its id (QObject::objectName), reports
// a change through one callback and is built in its current state with the callback
// silent, so showing a value never writes it back.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace quillet {

namespace SettingsLayout {
inline constexpr int pageInset = 22;
inline constexpr int cardInset = 12;
inline constexpr int iconSize = 32;
inline constexpr int iconGap = 11;
inline constexpr int textLeading = cardInset + iconSize + iconGap;
inline constexpr int controlWidth = 192;
inline constexpr int sliderLabelWidth = 48;
inline constexpr int sidebarWidth = 204;
inline constexpr int tabButtonHeight = 42;
inline constexpr int tabStackTop = 92;
inline constexpr int tabSideInset = 12;
} // namespace SettingsLayout

// The value label beside a slider: "1.2×" for the size, "45%" for opacity, "0.5 s" for the
// preview delay, "45 s" for the still time, else the value with one fraction digit; numbers
// in the current language's locale.
QString sliderText(const QString& id, double value);

// A switch; `changed` may be left empty for a caller that connects its own handler.
QCheckBox* makeToggle(bool isOn, const QString& id, std::function<void(bool)> changed);

// A continuous slider with its value label. `changed` gets each new value and returns the
// value to show, which the slider then takes (a snapped value moves the knob there).
// Dragging reports every step; the page is never rebuilt under it.
class SettingsSlider final : public QWidget {
    Q_OBJECT
public:
    // Positions per unit: the slider moves in steps of 1 / resolution.
    SettingsSlider(double value, double minimum, double maximum, int resolution, const QString& id,
                   std::function<double(double)> changed);

    double value() const;
    // What a user's move to `value` does (the knob set there first).
    void moveTo(double value);
    bool isBeingDragged() const;
    QSlider& slider() { return *bar; }
    QLabel& valueLabel() { return *label; }

    // After a drag ends.
    std::function<void()> onReleased;

private:
    void display(double value);

    QSlider* bar = nullptr;
    QLabel* label = nullptr;
    double minimum;
    int resolution;
    std::function<double(double)> changed;
};

// A pop-up of titles, each carrying its value; the one whose value is `selected` is shown
// (none when no value matches). `chosen` gets the chosen item's value.
struct PopupItem {
    QString title;
    QString value;
};
QComboBox* makePopup(const std::vector<PopupItem>& items, const QString& selected,
                     const QString& id, std::function<void(const QString&)> chosen);

// Segments side by side; the first whose value is within 0.05 of `selected` is on, else
// none. `chosen` gets the segment's value.
QWidget* makeSegments(const std::vector<QString>& titles, const std::vector<double>& values,
                      double selected, const QString& id, std::function<void(double)> chosen);

// A push button at most `maxWidth` wide.
QPushButton* makeButton(const QString& title, const QString& id, std::function<void()> clicked,
                        int maxWidth = 200);

} // namespace quillet
