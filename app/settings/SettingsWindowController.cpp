/*
 * Builds the settings window: a sidebar of absolutely placed tab buttons and a scroll area whose
 * page renderSelectedTab throws away and rebuilds. Observers on language, preference, recording
 * and update notifications keep that page current. Rebuilds caused by outside changes go through
 * renderSoon, which folds any number of them into one zero-delay timer. When the timer fires while
 * a recording or a slider drag is under way, it sets renderWhenIdle instead. The recording
 * observer or the slider's release handler then picks that up. Writes wrapped in write() raise the
 * writing flag, so preferencesChanged ignores the notifications they cause.
 */
#include "app/settings/SettingsWindowController.h"

#include "app/localization/L10n.h"
#include "app/permissions/PermissionModel.h"
#include "app/settings/SettingsControls.h"
#include "app/settings/SettingsIcon.h"
#include "app/settings/SettingsPage.h"
#include "app/update/UpdateController.h"
#include "core/preferences/PreferenceNotifications.h"
#include "core/shortcuts/ShortcutRecordingState.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quillet {

using namespace SettingsLayout;

// The window itself: closing it only hides it (the controller keeps it), and ends a
// recording in progress.
class SettingsWindowController::Frame final : public QWidget {
public:
    // The unique_ptr owns the window, so Qt must not delete it on close as well.
    Frame() { setAttribute(Qt::WA_DeleteOnClose, false); }

protected:
    // Ends whichever recording is active, in this window or not, so the global shortcuts come back
    // before the window hides.
    void closeEvent(QCloseEvent* event) override {
        if (ShortcutRecordingState::isRecording())
            // A copy: running it clears the one the state holds.
            if (const std::function<void()> cancel = ShortcutRecordingState::cancelActive())
                cancel();
        // The base handler accepts the event, which hides the window.
        QWidget::closeEvent(event);
    }
};

// buildWindow runs before any observer is added, because the callbacks use the frame, caption and
// tab buttons. Each callback holds a QPointer, so it does nothing once the controller is gone.
SettingsWindowController::SettingsWindowController(SettingsServices services,
                                                   std::function<void(bool)> onHoverSettingChanged,
                                                   std::function<void()> onShowOnboarding,
                                                   NotificationCenter& center, QObject* parent)
    : QObject(parent), services(std::move(services)),
      onHoverSettingChanged(std::move(onHoverSettingChanged)),
      onShowOnboarding(std::move(onShowOnboarding)), center(center) {
    buildWindow();
    QPointer<SettingsWindowController> self(this);
    // Rebuilds at once rather than through renderSoon, because every text on the page and its key
    // equivalents must change language.
    languageObserver = center.addObserver(PreferenceNotification::appLanguageDidChange, [self] {
        if (!self)
            return;
        self->retitle();
        self->addKeyEquivalents();
        self->renderSelectedTab();
    });
    // Also posted by the default centre's store for writes of any origin.
    preferencesObserver = NotificationCenter::defaultCenter().addObserver(
        PreferenceNotification::preferencesDidChange, [self] {
            if (self)
                self->preferencesChanged();
        });
    // Catches up a rebuild that renderSoon put off because a recording was running, once nothing
    // is busy any more.
    recordingObserver = center.addObserver(ShortcutRecordingState::didChange, [self] {
        if (self && self->renderWhenIdle && !self->isBusy()) {
            self->renderWhenIdle = false;
            self->renderSoon();
        }
    });
    // The token stays 0 when there is no update controller, and the destructor removes it only in
    // that same case.
    if (this->services.updates)
        updateObserver = this->services.updates->coordinator().observe([self] {
            if (self)
                self->showUpdateStatus();
        });
    // A page exists from the start, even before the first show.
    renderSelectedTab();
}

SettingsWindowController::~SettingsWindowController() {
    if (services.updates)
        services.updates->coordinator().removeObserver(updateObserver);
    // The page (and a recorder in it) goes before the observations it may post to.
    frame.reset();
}

// Valid for the controller's whole lifetime; the frame is made in the constructor and reset only
// in the destructor.
QWidget& SettingsWindowController::window() {
    return *frame;
}

// The sidebar has no layout: brand, caption and buttons get fixed geometries inside its fixed
// width.
void SettingsWindowController::buildWindow() {
    frame = std::make_unique<Frame>();
    frame->setObjectName(QStringLiteral("settings-window"));
    frame->setMinimumSize(minimumWidth, minimumHeight);
    frame->setMaximumSize(2380, 1560);
    frame->resize(contentWidth, contentHeight);

    auto* columns = new QHBoxLayout(frame.get());
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    auto* sidebar = new QWidget;
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setFixedWidth(sidebarWidth);
    sidebar->setAutoFillBackground(true);
    sidebar->setBackgroundRole(QPalette::Window);
    brand = new QLabel(QStringLiteral("Quillet"), sidebar);
    brand->setObjectName(QStringLiteral("brand"));
    QFont brandFont = brand->font();
    brandFont.setPointSizeF(brandFont.pointSizeF() * 1.5);
    brandFont.setWeight(QFont::Bold);
    brand->setFont(brandFont);
    // The brand is 32 high at y 22, so the caption at y 54 sits directly under it.
    brand->setGeometry(tabSideInset + 4, 22, sidebarWidth - 2 * tabSideInset, 32);
    caption = new QLabel(sidebar);
    caption->setObjectName(QStringLiteral("caption"));
    caption->setForegroundRole(QPalette::PlaceholderText);
    caption->setGeometry(tabSideInset + 4, 54, sidebarWidth - 2 * tabSideInset, 22);
    for (std::size_t i = 0; i < allSettingsTabs.size(); ++i) {
        const SettingsTab tab = allSettingsTabs[i];
        auto* button = new QToolButton(sidebar);
        button->setObjectName(QStringLiteral("tab-") + QString::fromUtf8(rawValue(tab).data()));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The tabs are reached by pointer or through the pages' own keys; Tab moves between
        // the controls of the page.
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(QSize(20, 20));
        // Button i sits at tabStackTop + i·tabButtonHeight and is 4 pixels shorter than its slot,
        // leaving a gap. The third tab (i = 2) starts two slots below tabStackTop.
        button->setGeometry(tabSideInset, tabStackTop + static_cast<int>(i) * tabButtonHeight,
                            sidebarWidth - 2 * tabSideInset, tabButtonHeight - 4);
        // The position goes through selectTab, which ignores any number outside the tab list.
        connect(button, &QToolButton::clicked, this,
                [this, position = static_cast<int>(i)] { selectTab(position); });
        // std::map keeps the buttons in enumerator order for retitle and renderSelectedTab.
        tabButtons[tab] = button;
    }
    columns->addWidget(sidebar);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedWidth(1);
    divider->setForegroundRole(QPalette::Mid);
    columns->addWidget(divider);

    contentHost = new QScrollArea;
    contentHost->setObjectName(QStringLiteral("page"));
    // The page follows the area's width, and with the horizontal bar off, rows never scroll
    // sideways.
    contentHost->setWidgetResizable(true);
    contentHost->setFrameShape(QFrame::NoFrame);
    contentHost->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keyboard goes from control to control; the page itself takes no focus.
    contentHost->setFocusPolicy(Qt::NoFocus);
    // Stretch 1 gives the page all width left after the fixed sidebar and the 1-pixel divider.
    columns->addWidget(contentHost, 1);

    // Close with Ctrl+W, as every window of ours.
    auto* close = new QAction(frame.get());
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    close->setShortcutContext(Qt::WindowShortcut);
    connect(close, &QAction::triggered, frame.get(), &QWidget::close);
    frame->addAction(close);
    addKeyEquivalents();
    // Must come after the loop, since it fills the caption and every tab button.
    retitle();
}

// Takes off the actions added last time before adding the fresh list, so a language change never
// doubles them. Without a keyEquivalents service the list becomes empty.
void SettingsWindowController::addKeyEquivalents() {
    for (QAction* action : std::as_const(addedKeyEquivalents))
        frame->removeAction(action);
    addedKeyEquivalents = services.keyEquivalents ? services.keyEquivalents() : QList<QAction*>{};
    frame->addActions(addedKeyEquivalents);
}

void SettingsWindowController::retitle() {
    const QString settings = L10n::text(message("设置"));
    frame->setWindowTitle(QStringLiteral("Quillet ") + settings);
    caption->setText(settings);
    for (const auto& [tab, button] : tabButtons) {
        const QString name = L10n::text(title(tab));
        button->setText(name);
        // Text and gray icon are both remade, so the icon also gets the name of the current
        // language.
        button->setIcon(settingsIcon(iconName(tab), tint::gray, name));
    }
}

// The page is rebuilt before showing. Only a hidden window is resized and centred, so an open one
// keeps its size and place.
void SettingsWindowController::show(SettingsTab tab) {
    selected = tab;
    renderSelectedTab();
    if (!frame->isVisible())
        applyStandardFrame();
    frame->show();
    frame->raise();
    frame->activateWindow();
}

void SettingsWindowController::applyStandardFrame() {
    // Uses the screen under the pointer, then the primary screen. With neither, the window keeps
    // its current size and place.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect visible = screen->availableGeometry();
    // Each side is the available size minus a margin, capped at the content size and never below
    // the minimum. On 1366×768 this gives 960 and min(708, 760) = 708. On 1024×600 it gives 944
    // and 540, which is raised to 590.
    const QSize size(
        std::clamp(std::min(visible.width() - 80, contentWidth), minimumWidth, contentWidth),
        std::clamp(std::min(visible.height() - 60, contentHeight), minimumHeight, contentHeight));
    frame->resize(size);
    // Centres the window in the available area of that screen.
    frame->move(visible.center() - QPoint(size.width() / 2, size.height() / 2));
}

void SettingsWindowController::selectTab(int position) {
    const auto tab = settingsTabAt(position);
    if (!tab)
        return;
    selected = *tab;
    // Rebuilds even when the tab was already selected.
    renderSelectedTab();
}

// Only the outermost call clears the flag. A nested write finds writing already true, so its outer
// is false and the flag stays set until the first call returns.
void SettingsWindowController::write(const std::function<void()>& change) {
    const bool outer = !writing;
    writing = true;
    change();
    if (outer)
        writing = false;
}

void SettingsWindowController::preferencesChanged() {
    // A notification from the window's own write is ignored, so the page being edited is not
    // rebuilt under the control.
    if (writing)
        return;
    renderSoon();
}

// Busy means any recording in any view, or a drag on a slider of the current page. QPointer skips
// sliders already deleted.
bool SettingsWindowController::isBusy() const {
    if (ShortcutRecordingState::isRecording())
        return true;
    return std::ranges::any_of(
        sliders, [](const QPointer<SettingsSlider>& s) { return s && s->isBeingDragged(); });
}

void SettingsWindowController::renderSoon() {
    // A hidden window skips this, since show rebuilds anyway. A queued rebuild absorbs later
    // requests.
    if (!frame->isVisible() || renderQueued)
        return;
    renderQueued = true;
    QPointer<SettingsWindowController> self(this);
    // The zero timer runs after the current event, so a burst of notifications costs one rebuild.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->renderQueued = false;
        if (self->isBusy()) {
            // Put off until the recording observer or a slider release sees the window idle.
            self->renderWhenIdle = true;
            return;
        }
        self->renderSelectedTab();
    });
}

void SettingsWindowController::renderSelectedTab() {
    ++renders;
    // Only the selected tab's button stays checked.
    for (const auto& [tab, button] : tabButtons)
        button->setChecked(tab == selected);
    // The old page goes after the current event: one of its controls may be running.
    if (QWidget* old = contentHost->takeWidget())
        old->deleteLater();
    // The old page's sliders and labels still exist until deleteLater runs. Dropping the pointers
    // keeps isBusy and the status updates off them; the builders below refill them.
    sliders.clear();
    updateStatusLabel = nullptr;
    feedbackStatus = nullptr;
    auto* document = new QWidget;
    document->setObjectName(QStringLiteral("page-") + QString::fromUtf8(rawValue(selected).data()));
    SettingsPage page(*document);
    switch (selected) {
    case SettingsTab::general:
        renderGeneral(page);
        break;
    case SettingsTab::personalization:
        renderPersonalization(page);
        break;
    case SettingsTab::shortcuts:
        renderShortcuts(page);
        break;
    case SettingsTab::screen:
        renderScreen(page);
        break;
    case SettingsTab::theme:
        renderTheme(page);
        break;
    case SettingsTab::language:
        renderLanguage(page);
        break;
    case SettingsTab::permissions:
        renderPermissions(page);
        break;
    case SettingsTab::about:
        renderAbout(page);
        break;
    }
    // finish runs before the scroll area takes the page, so it is complete when first shown.
    page.finish();
    contentHost->setWidget(document);
}

// Wraps the setting's own change handler so that dragging does not rebuild the page. The slider
// gets back the value changed returned, not the raw moved one.
SettingsSlider* SettingsWindowController::slider(double value, double minimum, double maximum,
                                                 int resolution, const QString& id,
                                                 std::function<double(double)> changed) {
    auto* made = new SettingsSlider(value, minimum, maximum, resolution, id,
                                    [this, changed = std::move(changed)](double moved) {
                                        double shown = moved;
                                        write([&] { shown = changed(moved); });
                                        return shown;
                                    });
    QPointer<SettingsWindowController> self(this);
    // When a drag ends, a rebuild put off during it is queued, unless a recording still runs.
    made->onReleased = [self] {
        if (self && self->renderWhenIdle && !self->isBusy()) {
            self->renderWhenIdle = false;
            self->renderSoon();
        }
    };
    // Registered so isBusy sees its drags; renderSelectedTab clears the list with the page.
    sliders.emplace_back(made);
    return made;
}

} // namespace quillet
