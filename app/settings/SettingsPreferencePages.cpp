// The pages whose rows each edit one setting: general, personalization, screen, theme and
// language.
#include "app/hovertrigger/TriggerImage.h"
#include "app/localization/L10n.h"
#include "app/settings/SettingsControls.h"
#include "app/settings/SettingsIcon.h"
#include "app/settings/SettingsPage.h"
#include "app/settings/SettingsWindowController.h"
#include "app/shell/Alert.h"
#include "app/shell/Appearance.h"
#include "core/localization/AppLanguage.h"
#include "core/preferences/VindlePreferences.h"
#include "platform/Availability.h"
#include "platform/LoginItems.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSignalBlocker>

#include <cmath>
#include <functional>
#include <span>

namespace quillet {

namespace {

// The size factor is measured against this width in points. For example, factor 1.5 is stored as
// 480.
constexpr double baseMiniWindowWidth = 320;

// The length is passed explicitly, so a view that has no terminating null is still read correctly.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString shownText(const LocalizedMessage& text) {
    return L10n::text(text);
}

// Pop-up items for stored tokens, each shown in the current language.
std::vector<PopupItem> tokenItems(std::span<const std::string_view> tokens) {
    // Each token is both the stored value and the key for its localized title.
    std::vector<PopupItem> items;
    for (std::string_view token : tokens)
        items.push_back({L10n::text(token), qs(token)});
    return items;
}

} // namespace

void SettingsWindowController::renderGeneral(SettingsPage& page) {
    page.addHeading(shownText(message("应用")));
    // Unavailable means there is no login-items service, or it reports notFound. The switch is
    // then disabled and shown off.
    const bool launchAvailable =
        services.loginItems && services.loginItems->status() != LoginItemStatus::notFound;
    // The file's state at this moment, whatever wrote or removed it.
    QCheckBox* launch =
        makeToggle(launchAvailable && services.loginItems->status() == LoginItemStatus::enabled,
                   QStringLiteral("launch"), {});
    launch->setEnabled(launchAvailable);
    // This switch gets its handler here rather than through makeToggle, because the handler needs
    // the box itself to set it back on failure.
    QObject::connect(launch, &QCheckBox::toggled, this,
                     [this, launch](bool on) { launchAtLoginChanged(on, launch); });
    page.addRow("system-run", tint::green, shownText(message("开机启动")),
                shownText(message("登录桌面后自动启动，并常驻系统托盘")), launch);
    page.addRow("view-restore", tint::blue, shownText(message("启动时恢复小窗")),
                shownText(message(
                    "退出时打开的小窗会在下次启动时回到原处；原窗口还没打开的小窗会等它出现")),
                makeToggle(VindlePreferences::restorePinsAtStart(), QStringLiteral("restorePins"),
                           [this](bool on) {
                               write([&] { (void)VindlePreferences::setRestorePinsAtStart(on); });
                           }));

    page.addHeading(shownText(message("小窗相关设置")));
    // The slider covers 0.5× to 4× in hundredths. Its callback snaps to tenths before storing: a
    // drag to 1.23 stores 1.2 × 320 = 384.
    page.addRow("zoom-in", tint::teal, shownText(message("默认大小倍数")),
                shownText(message("新建小窗按基准宽度 320 pt 缩放（0.5×–4.0×）")),
                slider(VindlePreferences::defaultMiniWindowWidth() / baseMiniWindowWidth, 0.5, 4,
                       100, QStringLiteral("size"), [](double value) {
                           const double snapped = std::round(value * 10) / 10;
                           (void)VindlePreferences::setDefaultMiniWindowWidth(snapped *
                                                                              baseMiniWindowWidth);
                           // The stored width is read back, so the knob and label show what was
                           // kept rather than what was dragged.
                           return VindlePreferences::defaultMiniWindowWidth() / baseMiniWindowWidth;
                       }));
    QString opacityDetail = shownText(message("拖动滑杆调整"));
    // Without a compositing manager the window manager draws every window opaque.
    if (services.availability && !services.availability->report().compositingManager)
        opacityDetail +=
            QStringLiteral("\n") + shownText(message("没有运行合成管理器，小窗透明度不会生效。"));
    page.addRow("weather-clear-night", tint::indigo, shownText(message("小窗透明度")),
                opacityDetail,
                slider(VindlePreferences::miniWindowOpacity(), 0.1, 1, 100,
                       QStringLiteral("opacity"), [](double value) {
                           (void)VindlePreferences::setMiniWindowOpacity(value);
                           // The value is read back after the setter runs, so the slider shows
                           // whatever value was actually stored.
                           return VindlePreferences::miniWindowOpacity();
                       }));
    page.addRow("view-grid", tint::brown, shownText(message("小窗展示方向")),
                shownText(message("上、下优先横向排列；左、右优先纵向排列")),
                makePopup(tokenItems(VindlePreferences::placementDirections),
                          qs(VindlePreferences::miniWindowPlacement()), QStringLiteral("placement"),
                          [this](const QString& token) {
                              write([&] {
                                  (void)VindlePreferences::setMiniWindowPlacement(
                                      token.toStdString());
                              });
                          }));

    page.addHeading(shownText(message("预览相关设置")));
    page.addRow("view-preview", tint::blue, shownText(message("悬浮预览")),
                shownText(message("鼠标悬停小窗时弹出放大预览；按 Esc 收起")),
                makeToggle(VindlePreferences::previewOnHoverEnabled(), QStringLiteral("preview"),
                           [this](bool on) {
                               write(
                                   [&] { (void)VindlePreferences::setPreviewOnHoverEnabled(on); });
                           }));
    // The delay runs from 0 to 1 second in hundredths.
    page.addRow("chronometer", tint::orange, shownText(message("预览等待时间")),
                shownText(message("鼠标停留多久后出现预览")),
                slider(VindlePreferences::previewDelay(), 0, 1, 100, QStringLiteral("delay"),
                       [](double value) {
                           (void)VindlePreferences::setPreviewDelay(value);
                           return VindlePreferences::previewDelay();
                       }));
    // The effective scale drives both the factor in the detail line (one digit in the locale) and
    // the matching segment: 2, 3 or 4, each within 0.05.
    const double scale = VindlePreferences::effectivePreviewScale();
    page.addRow(
        "zoom-fit-best", tint::purple, shownText(message("预览大小")),
        shownText(
            message("相对小窗放大 %@ 倍", L10n::locale().toString(scale, 'f', 1).toStdString())),
        makeSegments({shownText(message("小")), shownText(message("中")), shownText(message("大"))},
                     {2, 3, 4}, scale, QStringLiteral("scale"), [this](double value) {
                         write([&] { (void)VindlePreferences::setPreviewScale(value); });
                         // The detail line says the new factor.
                         renderSoon();
                     }));
}

// On success nothing more happens. On failure the switch is set back to the status the service
// reports now, and the error's description is shown, through the injected alert when there is one
// and as a modal alert otherwise.
void SettingsWindowController::launchAtLoginChanged(bool on, QWidget* toggle) {
    if (!services.loginItems)
        return;
    const Status changed =
        on ? services.loginItems->registerLoginItem() : services.loginItems->unregisterLoginItem();
    if (changed)
        return;
    // The switch goes back to what is really so, then says why.
    if (auto* box = qobject_cast<QCheckBox*>(toggle)) {
        // Blocking the box's signals keeps the revert from emitting toggled and calling this
        // method again.
        const QSignalBlocker quiet(box);
        box->setChecked(services.loginItems->status() == LoginItemStatus::enabled);
    }
    const AlertContent alert{shownText(message("开机启动设置失败")),
                             QString::fromStdString(changed.error().description),
                             {shownText(message("关闭"))}};
    if (services.alert)
        services.alert(alert);
    else
        runModalAlert(alert);
}

void SettingsWindowController::renderPersonalization(SettingsPage& page) {
    page.addHeading(shownText(message("个性化")));
    // The helper makes a switch whose callback runs `set` inside write. Both member-function
    // pointers and lambdas convert to the `std::function<Status(bool)>` that each callback keeps a
    // copy of.
    auto toggle = [this](bool isOn, const char* id, std::function<Status(bool)> set) {
        return makeToggle(isOn, QString::fromLatin1(id),
                          [this, set](bool on) { write([&] { (void)set(on); }); });
    };
    page.addRow("zoom-original", tint::blue, shownText(message("专注模式")),
                shownText(message("小窗化后自动收起原窗口；双击小窗可重新打开原应用")),
                toggle(VindlePreferences::focusModeEnabled(), "focusMode",
                       &VindlePreferences::setFocusModeEnabled));
    page.addRow("input-mouse", tint::orange, shownText(message("双击后关闭")),
                shownText(message("普通模式下，双击还原原窗口后同时关闭小窗")),
                toggle(VindlePreferences::doubleClickClosesMiniWindow(), "doubleClick",
                       &VindlePreferences::setDoubleClickClosesMiniWindow));
    page.addRow("emblem-default", tint::green, shownText(message("安静提醒")),
                shownText(message("画面静止时在小窗中央显示对勾，画面一动就撤掉。")),
                toggle(VindlePreferences::quietReminderEnabled(), "quietReminder",
                       [](bool on) { return VindlePreferences::setQuietReminderEnabled(on); }));
    // With resolution 1 the slider moves in whole seconds, from 5 to 300, so the label reads for
    // example "45 s".
    page.addRow("alarm-symbolic", tint::purple, shownText(message("静止时长")),
                shownText(message("5–300 秒，默认 45 秒。不发声，也不发系统通知。")),
                slider(VindlePreferences::quietReminderStillThreshold(), 5, 300, 1,
                       QStringLiteral("quietDelay"), [](double value) {
                           (void)VindlePreferences::setQuietReminderStillThreshold(value);
                           return VindlePreferences::quietReminderStillThreshold();
                       }));
}

void SettingsWindowController::renderScreen(SettingsPage& page) {
    page.addHeading(shownText(message("屏幕")),
                    shownText(message("控制新建小窗的屏幕与捕获质量。")));
    page.addRow("video-display", tint::teal, shownText(message("小窗默认屏幕")),
                shownText(message("应用所在屏幕会跟随原窗口")),
                makePopup(tokenItems(PreferenceToken::defaultScreens),
                          qs(VindlePreferences::effectiveDefaultScreen()), QStringLiteral("screen"),
                          [this](const QString& token) {
                              write([&] {
                                  (void)VindlePreferences::setDefaultScreen(token.toStdString());
                              });
                          }));
    // Each item's title and value are the same "N fps" text, and the chosen rate is written back
    // by parsing that title. The selection is looked up the same way, so a stored rate outside
    // this list, such as 15, shows no item.
    std::vector<PopupItem> rates;
    for (const int rate : {1, 5, 10, 24, 30, 60}) {
        const QString item = QStringLiteral("%1 fps").arg(rate);
        rates.push_back({item, item});
    }
    page.addRow(
        "speedometer", tint::green, shownText(message("小窗默认帧率")),
        shownText(message("帧率越低越省电")),
        makePopup(rates, QStringLiteral("%1 fps").arg(VindlePreferences::captureFrameRate()),
                  QStringLiteral("fps"), [this](const QString& item) {
                      write([&] {
                          (void)VindlePreferences::setCaptureFrameRateFromTitle(item.toStdString());
                      });
                  }));
    page.addRow("image-x-generic", tint::pink, shownText(message("菜单窗口缩略图")),
                shownText(message("托盘菜单的窗口列表显示实时画面缩略图")),
                makeToggle(VindlePreferences::showMenuThumbnails(), QStringLiteral("thumbnails"),
                           [this](bool on) {
                               write([&] { (void)VindlePreferences::setShowMenuThumbnails(on); });
                           }));
}

void SettingsWindowController::renderTheme(SettingsPage& page) {
    page.addHeading(shownText(message("触发块")),
                    shownText(message("选择窗口右上角的 Quillet 玻璃触发块。")));
    const TriggerStyle style = VindlePreferences::triggerStyle();
    auto* styleControl = new QWidget;
    styleControl->setObjectName(QStringLiteral("triggerStyleControl"));
    auto* line = new QHBoxLayout(styleControl);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* preview = new QLabel;
    preview->setObjectName(QStringLiteral("triggerPreview"));
    // The preview is drawn at the frame's device pixel ratio, so on a 2× screen the 52.8 × 35.2
    // image has twice the pixels. The fixed 53 × 36 label rounds that logical size up.
    const qreal ratio = frame->devicePixelRatioF();
    QPixmap picture =
        QPixmap::fromImage(VindleGlyph::triggerImage(QSizeF(52.8, 35.2), style, ratio));
    picture.setDevicePixelRatio(ratio);
    preview->setPixmap(picture);
    preview->setFixedSize(53, 36);
    std::vector<PopupItem> styles;
    // Each style is keyed by its raw value, with its localized title looked up from the same
    // string.
    for (std::string_view raw : triggerStyleRawValues)
        styles.push_back({L10n::text(raw), qs(raw)});
    auto* popup = makePopup(styles, qs(rawValue(style)), QStringLiteral("triggerStyle"),
                            [this](const QString& raw) {
                                // A raw value that does not parse as a style writes nothing and
                                // leaves the page as it is.
                                const auto chosen = triggerStyleFromRawValue(raw.toStdString());
                                if (!chosen)
                                    return;
                                write([&] { (void)VindlePreferences::setTriggerStyle(*chosen); });
                                // A new preview.
                                renderSoon();
                            });
    // 192 − 53 − 10 = 129, so the preview, the spacing and the pop-up together fill one control
    // width.
    popup->setFixedWidth(SettingsLayout::controlWidth - 53 - 10);
    line->addWidget(preview);
    line->addWidget(popup);
    page.addRow("applications-graphics", tint::blue, shownText(message("触发块配色")),
                shownText(message("鼠尾草绿、琥珀橙或玫瑰粉")), styleControl);
    page.addRow("input-touchpad", tint::orange, shownText(message("启用触发块")),
                shownText(message("关闭后仍可使用自定义快捷键固定窗口")),
                makeToggle(VindlePreferences::hoverTriggerEnabled(), QStringLiteral("hover"),
                           [this](bool on) {
                               write([&] { (void)VindlePreferences::setHoverTriggerEnabled(on); });
                               // The listener, if one is set, is told of the new state after it is
                               // written.
                               if (onHoverSettingChanged)
                                   onHoverSettingChanged(on);
                           }));

    page.addHeading(shownText(message("界面")));
    const AppearanceMode mode = VindlePreferences::appearance();
    // Any mode other than light or dark shows as follow-system.
    const std::string_view shown =
        mode == AppearanceMode::light  ? VindlePreferences::appearanceLight
        : mode == AppearanceMode::dark ? VindlePreferences::appearanceDark
                                       : VindlePreferences::appearanceFollowSystem;
    page.addRow("preferences-desktop-theme", tint::indigo, shownText(message("外观")),
                shownText(message("设置窗口使用浅色、深色或跟随系统")),
                makePopup(tokenItems(PreferenceToken::appearances), qs(shown),
                          QStringLiteral("appearance"), [this](const QString& token) {
                              // In reverse, any token other than the light or dark one maps to
                              // system.
                              const AppearanceMode chosen =
                                  token == qs(VindlePreferences::appearanceLight)
                                      ? AppearanceMode::light
                                  : token == qs(VindlePreferences::appearanceDark)
                                      ? AppearanceMode::dark
                                      : AppearanceMode::system;
                              write([&] { (void)VindlePreferences::setAppearance(chosen); });
                              // The chosen appearance is applied right away, before the page is
                              // rendered anew.
                              applyAppearance(chosen);
                              renderSoon();
                          }));
}

void SettingsWindowController::renderLanguage(SettingsPage& page) {
    page.addHeading(shownText(message("语言")), shownText(message("切换后立即刷新界面。")));
    std::vector<PopupItem> languages;
    for (AppLanguage language : selectableAppLanguages)
        languages.push_back({qs(displayName(language)), qs(rawValue(language))});
    page.addRow("preferences-desktop-locale", tint::purple, shownText(message("显示语言")),
                shownText(message("首次打开自动匹配系统语言；选择后使用所选语言")),
                makePopup(languages, qs(rawValue(L10n::effectiveAppLanguage())),
                          QStringLiteral("language"), [this](const QString& raw) {
                              // A value that does not parse, or the system entry, writes nothing.
                              const auto chosen = appLanguageFromRawValue(raw.toStdString());
                              if (!chosen || *chosen == AppLanguage::system)
                                  return;
                              // The language change that follows renders the page anew.
                              write([&] { (void)VindlePreferences::setLanguage(*chosen); });
                          }));
}

} // namespace quillet
