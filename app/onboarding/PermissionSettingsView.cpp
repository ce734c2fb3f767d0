/*
 * Lays out the two permission cards, an optional session note and the two hover checkboxes. A
 * PermissionModel held by value does the reading, and every changed() from it runs render(), which
 * copies both rows into the cards and shows the note only when the model returns one. The card
 * buttons forward to the model's request methods, while the checkboxes write preferences directly
 * when clicked. The periodic refresh starts in the constructor and, because the model is a member,
 * stops when the view is destroyed.
 */
#include "app/onboarding/PermissionSettingsView.h"

#include "app/localization/L10n.h"
#include "app/onboarding/PermissionCard.h"
#include "core/preferences/VindlePreferences.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

namespace {

// Converts each reason to display text in order; an empty list gives no lines, which leaves the
// card's reason label hidden.
QStringList reasonTexts(const std::vector<LocalizedMessage>& messages) {
    QStringList lines;
    for (const LocalizedMessage& text : messages)
        lines << L10n::text(text);
    return lines;
}

} // namespace

PermissionSettingsView::PermissionSettingsView(Permissions* permissions,
                                               AlertRunner showExplanation,
                                               std::function<void(bool)> onHoverSettingChanged,
                                               QWidget* parent)
    : QWidget(parent), model(permissions, std::move(showExplanation)),
      onHoverSettingChanged(std::move(onHoverSettingChanged)) {
    setObjectName(QStringLiteral("permissionView"));
    // The cards are created without a parent; adding them to the layout below reparents them to
    // this view.
    screen = new PermissionCard(L10n::text(message("屏幕录制")),
                                L10n::text(message("用于读取所选窗口的画面")));
    screen->setObjectName(QStringLiteral("screenCard"));
    control = new PermissionCard(L10n::text(message("辅助功能")),
                                 L10n::text(message("用于在预览中进行点击、滚动和键盘操作")));
    control->setObjectName(QStringLiteral("accessibilityCard"));
    // With this view as context, the connections end when the view is deleted.
    connect(&screen->button(), &QPushButton::clicked, this, [this] { requestScreenRecording(); });
    connect(&control->button(), &QPushButton::clicked, this, [this] { requestAccessibility(); });

    sessionNote = new QLabel;
    sessionNote->setObjectName(QStringLiteral("sessionNote"));
    sessionNote->setWordWrap(true);
    sessionNote->setTextFormat(Qt::PlainText);

    auto* heading = new QLabel(L10n::text(message("常用设置")));
    QFont semibold = heading->font();
    semibold.setWeight(QFont::DemiBold);
    heading->setFont(semibold);
    heading->setForegroundRole(QPalette::PlaceholderText);
    hover = new QCheckBox(L10n::text(message("窗口右上角悬停 0.6 秒显示固定按钮")));
    hover->setObjectName(QStringLiteral("hoverCheckbox"));
    // Both boxes start from the stored preferences, which are read once here.
    hover->setChecked(VindlePreferences::hoverTriggerEnabled());
    previewOnHover = new QCheckBox(L10n::text(message("鼠标悬停小窗时显示放大预览")));
    previewOnHover->setObjectName(QStringLiteral("previewCheckbox"));
    previewOnHover->setChecked(VindlePreferences::previewOnHoverEnabled());
    // clicked fires only on user action, not on setChecked, so the initial states set above
    // neither write preferences nor call the hover callback.
    connect(hover, &QCheckBox::clicked, this, [this] { toggleHover(); });
    connect(previewOnHover, &QCheckBox::clicked, this, [this] { togglePreview(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(screen);
    layout->addWidget(control);
    layout->addWidget(sessionNote);
    layout->addSpacing(8);
    layout->addWidget(heading);
    layout->addWidget(hover);
    layout->addWidget(previewOnHover);
    layout->addStretch(1);

    connect(&model, &PermissionModel::changed, this, &PermissionSettingsView::render);
    // A change on the desktop sends no notice: look again every second while the page shows.
    model.startPeriodicRefresh(refreshInterval);
    // Rendered directly because the model read its rows in its own constructor, before this
    // connection existed, and changed() fires only when a later read differs.
    render();
}

void PermissionSettingsView::refresh() {
    model.refresh();
}

void PermissionSettingsView::render() {
    const PermissionRow& capture = model.row(PermissionKind::screenCapture);
    const PermissionRow& accessibility = model.row(PermissionKind::accessibility);
    // The screen card takes the capture row and the control card the accessibility row.
    screen->setAuthorized(capture.granted, reasonTexts(capture.reasons));
    control->setAuthorized(accessibility.granted, reasonTexts(accessibility.reasons));
    const auto note = model.sessionNote();
    sessionNote->setText(note ? L10n::text(*note) : QString());
    sessionNote->setVisible(note.has_value());
}

void PermissionSettingsView::requestScreenRecording() {
    model.requestScreenCapture();
}

void PermissionSettingsView::requestAccessibility() {
    // The guide uses the shorter re-read delay.
    model.requestAccessibility(PermissionModel::guideReReadDelay);
}

void PermissionSettingsView::toggleHover() {
    const bool enabled = hover->isChecked();
    (void)VindlePreferences::setHoverTriggerEnabled(enabled);
    // The callback may be empty, in which case only the preference changes.
    if (onHoverSettingChanged)
        onHoverSettingChanged(enabled);
}

void PermissionSettingsView::togglePreview() {
    (void)VindlePreferences::setPreviewOnHoverEnabled(previewOnHover->isChecked());
}

} // namespace quillet
