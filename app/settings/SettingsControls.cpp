/*
 * Builds the controls that sit at the right of a settings row: a switch, a slider with its value
 * label, a pop-up, a segmented row and a push button, each named by its id and wired to one
 * callback. The slider stores its position as a whole count of steps of 1 / resolution above the
 * minimum, and every value it shows goes through display, which blocks the slider's signals so
 * showing a value never calls the callback again. Each callback is moved into a lambda whose
 * connection uses the control (or its container) as context, so the callback is dropped along with
 * the control.
 */
#include "app/settings/SettingsControls.h"

#include "app/localization/L10n.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>
#include <utility>

namespace quillet {

// Ids are compared exactly, and an unknown id falls back to one fraction digit. For example,
// opacity 0.456 becomes round(45.6) = 46, which reads "46%", and a delay of 0.5 reads "0.5 s".
QString sliderText(const QString& id, double value) {
    if (id == QLatin1String("size"))
        return L10n::number(value, 2) + QStringLiteral("×");
    if (id == QLatin1String("opacity"))
        return L10n::number(std::round(value * 100), 0) + QStringLiteral("%");
    if (id == QLatin1String("delay"))
        return L10n::number(value, 1) + QStringLiteral(" s");
    if (id == QLatin1String("quietDelay"))
        return L10n::number(value, 0) + QStringLiteral(" s");
    return L10n::number(value, 1);
}

// The state is set before any handler is connected, so the initial toggled signal reaches no
// callback. When `changed` is empty, no connection is made at all.
QCheckBox* makeToggle(bool isOn, const QString& id, std::function<void(bool)> changed) {
    auto* toggle = new QCheckBox;
    toggle->setObjectName(id);
    toggle->setChecked(isOn);
    if (changed)
        QObject::connect(toggle, &QCheckBox::toggled, toggle,
                         [changed = std::move(changed)](bool on) { changed(on); });
    return toggle;
}

// The maximum is not stored; it only fixes the integer range of the bar.
SettingsSlider::SettingsSlider(double value, double minimum, double maximum, int resolution,
                               const QString& id, std::function<double(double)> changed)
    : minimum(minimum), resolution(resolution), changed(std::move(changed)) {
    setObjectName(id);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    bar = new QSlider(Qt::Horizontal);
    bar->setObjectName(QStringLiteral("slider"));
    // With opacity (0.1 to 1, resolution 100), the range is lround(0.9 × 100) = 0..90. lround
    // guards against a product such as 89.9999 truncating to 89.
    bar->setRange(0, static_cast<int>(std::lround((maximum - minimum) * resolution)));
    // 192 − 48 − 8 = 136, so the bar, the row spacing of 8 and the label together fill exactly one
    // control width.
    bar->setFixedWidth(SettingsLayout::controlWidth - SettingsLayout::sliderLabelWidth - 8);
    label = new QLabel;
    label->setObjectName(QStringLiteral("value"));
    label->setFixedWidth(SettingsLayout::sliderLabelWidth);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A fixed-pitch font keeps the label's digits from shifting as the value changes.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPixelSize(12);
    label->setFont(digits);
    row->addWidget(bar);
    row->addWidget(label);
    display(value);
    // Any value change on the bar, from a drag, the keyboard or moveTo, sends the step-counted
    // value to `changed`. Whatever it returns is displayed. Because display blocks signals,
    // snapping the knob to a returned value does not loop back here.
    connect(bar, &QSlider::valueChanged, this, [this] { display(this->changed(this->value())); });
    // onReleased is a public member that can be set after construction, so it is checked on each
    // release rather than captured.
    connect(bar, &QSlider::sliderReleased, this, [this] {
        if (onReleased)
            onReleased();
    });
}

// Example: minimum 0.1, resolution 100 and bar position 36 give (10 + 36) / 100 = 0.46.
double SettingsSlider::value() const {
    // Counted in steps so that a step reads as its decimal (0.46, not 0.45999...).
    return (std::round(minimum * resolution) + bar->value()) / resolution;
}

// Unlike display, this leaves signals on, so valueChanged runs `changed` exactly as a user's move
// would. QSlider clamps the target into its range, and it emits nothing if the position does not
// change.
void SettingsSlider::moveTo(double target) {
    bar->setValue(static_cast<int>(std::lround((target - minimum) * resolution)));
}

bool SettingsSlider::isBeingDragged() const {
    return bar->isSliderDown();
}

// The label shows `shown` itself rather than the clamped knob position. The blocker restores
// signals when it goes out of scope at the end of the method.
void SettingsSlider::display(double shown) {
    const QSignalBlocker quiet(bar);
    bar->setValue(static_cast<int>(std::lround((shown - minimum) * resolution)));
    label->setText(sliderText(objectName(), shown));
}

// findData returns −1 when no item carries `selected`, so nothing is shown. With duplicate values,
// the first match wins. Only activated is connected, and it fires on a user's pick, never on
// setCurrentIndex, so building the pop-up writes nothing.
QComboBox* makePopup(const std::vector<PopupItem>& items, const QString& selected,
                     const QString& id, std::function<void(const QString&)> chosen) {
    auto* popup = new QComboBox;
    popup->setObjectName(id);
    popup->setFixedWidth(SettingsLayout::controlWidth);
    for (const PopupItem& item : items)
        popup->addItem(item.title, item.value);
    popup->setCurrentIndex(popup->findData(selected));
    QObject::connect(popup, &QComboBox::activated, popup,
                     [popup, chosen = std::move(chosen)](int index) {
                         const QVariant value = popup->itemData(index);
                         // An item without a value changes nothing.
                         if (value.isValid())
                             chosen(value.toString());
                     });
    return popup;
}

// Titles and values are paired up to the shorter list. A segment's button id is its index, which
// the click handler uses to look up its value.
QWidget* makeSegments(const std::vector<QString>& titles, const std::vector<double>& values,
                      double selected, const QString& id, std::function<void(double)> chosen) {
    auto* segments = new QWidget;
    segments->setObjectName(id);
    segments->setFixedWidth(SettingsLayout::controlWidth);
    auto* row = new QHBoxLayout(segments);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* group = new QButtonGroup(segments);
    // The group starts non-exclusive and becomes exclusive only if a segment matched `selected`.
    // Otherwise every segment is left off.
    group->setExclusive(false);
    bool anyOn = false;
    for (std::size_t i = 0; i < titles.size() && i < values.size(); ++i) {
        auto* segment = new QPushButton(titles[i]);
        segment->setObjectName(QStringLiteral("segment%1").arg(i));
        segment->setCheckable(true);
        // The `!anyOn` test lights only the first match. With values {2, 3, 4} and selected 3.02,
        // only the second segment is on; with selected 2.5, none is.
        const bool on = !anyOn && std::abs(values[i] - selected) <= 0.05;
        anyOn = anyOn || on;
        segment->setChecked(on);
        row->addWidget(segment);
        group->addButton(segment, static_cast<int>(i));
    }
    group->setExclusive(anyOn);
    // A click on a non-exclusive group may have toggled the clicked segment off, so the loop sets
    // every button explicitly before exclusivity is turned on. `values` is captured by copy, so
    // the lambda does not depend on the caller's vector.
    QObject::connect(group, &QButtonGroup::idClicked, segments,
                     [group, values, chosen = std::move(chosen)](int index) {
                         // One segment on from now on, the one chosen.
                         for (QAbstractButton* button : group->buttons())
                             button->setChecked(button == group->button(index));
                         group->setExclusive(true);
                         chosen(values[static_cast<std::size_t>(index)]);
                     });
    return segments;
}

// Only a maximum width is set, so the layout may make the button narrower.
QPushButton* makeButton(const QString& title, const QString& id, std::function<void()> clicked,
                        int maxWidth) {
    auto* button = new QPushButton(title);
    button->setObjectName(id);
    button->setMaximumWidth(maxWidth);
    QObject::connect(button, &QPushButton::clicked, button,
                     [clicked = std::move(clicked)] { clicked(); });
    return button;
}

} // namespace quillet
