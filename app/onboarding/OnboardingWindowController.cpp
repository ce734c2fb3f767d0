/*
 * Builds the guide window once, then drives it page by page. show() clamps the requested page, the
 * previous and next buttons step the page index, and languageChanged() resets every fixed text;
 * each of these ends in renderPage(). renderPage() is the one place that rebuilds the content
 * area: it deletes the old page's widget and creates either an illustration view or, on the last
 * page, a PermissionSettingsView. So permissions and illustrationView point only at what the
 * current page shows. The language observer captures a QPointer, so a notice that arrives after
 * the controller is gone does nothing.
 */
#include "app/onboarding/OnboardingWindowController.h"

#include "app/localization/L10n.h"
#include "app/onboarding/OnboardingPage.h"
#include "app/onboarding/OnboardingWindow.h"
#include "app/onboarding/PermissionCard.h"
#include "app/onboarding/PermissionSettingsView.h"
#include "core/preferences/PreferenceNotifications.h"
#include "core/preferences/VindlePreferences.h"

#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace quillet {

OnboardingWindowController::OnboardingWindowController(
    OnboardingServices services, std::function<void(bool)> onHoverSettingChanged,
    NotificationCenter& center)
    : services(std::move(services)), onHoverSettingChanged(std::move(onHoverSettingChanged)),
      guide(std::make_unique<OnboardingWindow>()) {
    guide->setFixedSize(windowWidth, windowHeight);
    // Filling in an empty runner here means renderPage always hands PermissionSettingsView a
    // callable explanation step; the modal alert is the default.
    if (!this->services.showExplanation)
        this->services.showExplanation = &runModalAlert;

    headerTitle = new QLabel;
    headerTitle->setObjectName(QStringLiteral("headerTitle"));
    QFont headerFont = headerTitle->font();
    headerFont.setBold(true);
    headerTitle->setFont(headerFont);
    pageCounter = new QLabel;
    pageCounter->setObjectName(QStringLiteral("pageCounter"));
    pageCounter->setForegroundRole(QPalette::PlaceholderText);

    pageTitle = new QLabel;
    pageTitle->setObjectName(QStringLiteral("pageTitle"));
    QFont titleFont = pageTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    pageTitle->setFont(titleFont);
    pageBody = new QLabel;
    pageBody->setObjectName(QStringLiteral("pageBody"));
    pageBody->setWordWrap(true);
    // Plain text makes a string containing angle brackets show as written instead of being parsed
    // as markup.
    for (QLabel* label : {headerTitle, pageCounter, pageTitle, pageBody})
        label->setTextFormat(Qt::PlainText);

    contentContainer = new QWidget;
    contentContainer->setObjectName(QStringLiteral("contentContainer"));
    contentLayout = new QVBoxLayout(contentContainer);
    // The permission page sits inset in the card; the illustrations fill it.
    contentLayout->setContentsMargins(20, 16, 20, 16);

    // The dot count equals totalPages, so setSelected(page) in renderPage always lands on an
    // existing dot.
    dots = new OnboardingPageDots(totalPages);
    suppress = new QCheckBox;
    suppress->setObjectName(QStringLiteral("suppressCheckbox"));
    // The box starts ticked, so finishing the guide without touching it marks onboarding as
    // completed.
    suppress->setChecked(true);
    previous = new QPushButton;
    previous->setObjectName(QStringLiteral("previousButton"));
    next = new QPushButton;
    next->setObjectName(QStringLiteral("nextButton"));
    // Default and auto-default let Return press the next button.
    next->setDefault(true);
    next->setAutoDefault(true);
    // Passing the controller as context ends these connections when it is destroyed.
    connect(previous, &QPushButton::clicked, this, [this] { previousPage(); });
    connect(next, &QPushButton::clicked, this, [this] { nextPage(); });

    auto* header = new QHBoxLayout;
    header->addWidget(headerTitle);
    header->addStretch(1);
    header->addWidget(pageCounter);
    auto* footer = new QHBoxLayout;
    footer->addWidget(suppress);
    footer->addStretch(1);
    footer->addWidget(previous);
    footer->addWidget(next);
    // Installing the layout on the guide makes it the parent of every widget added below, so the
    // raw label and button pointers live as long as guide. The content container gets stretch 1
    // and takes the spare height.
    auto* layout = new QVBoxLayout(guide.get());
    layout->setContentsMargins(32, 24, 32, 24);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addWidget(pageTitle);
    layout->addWidget(pageBody);
    layout->addWidget(contentContainer, 1);
    layout->addWidget(dots, 0, Qt::AlignHCenter);
    layout->addLayout(footer);

    QPointer<OnboardingWindowController> self(this);
    languageObserver = center.addObserver(PreferenceNotification::appLanguageDidChange, [self] {
        if (self)
            self->languageChanged();
    });
    // Sets all fixed texts and renders page 0 before the window is ever shown; without this the
    // labels would stay empty until the first language notice.
    languageChanged();
}

OnboardingWindowController::~OnboardingWindowController() {
    // languageObserver is declared before guide, so by default guide would be destroyed first;
    // ending the observation here keeps a late language notice from reaching widgets that are
    // already gone.
    languageObserver.reset();
}

QWidget& OnboardingWindowController::window() {
    return *guide;
}

QString OnboardingWindowController::pageTitleText() const {
    return pageTitle->text();
}

QString OnboardingWindowController::pageCounterText() const {
    return pageCounter->text();
}

// page is zero-based but the statistics are one-based, so on the permission page page 5 is
// reported as 6 of 6. The illustration and permission parts are filled only when the current page
// has them.
GuideStatistics OnboardingWindowController::statistics() const {
    GuideStatistics result{
        .page = page + 1, .pageCount = totalPages, .title = pageTitle->text().toStdString()};
    if (illustrationView)
        result.illustration = GuideIllustrationStatistics{.playing = illustrationView->isTicking(),
                                                          .paints = illustrationView->paintCount()};
    if (permissions) {
        // Fixed order: screen capture first, then accessibility.
        for (PermissionCard* card : {&permissions->screenCard(), &permissions->accessibilityCard()})
            result.permissions.push_back({.capability = card->title().toStdString(),
                                          .status = card->status().toStdString(),
                                          .reasons = card->reasons().toStdString()});
    }
    return result;
}

void OnboardingWindowController::show(int requested) {
    // show(9) gives page 5, the permission page; show(-1) gives page 0.
    page = std::clamp(requested, 0, totalPages - 1);
    renderPage();
    // Only non-null when the page just rendered is the permission page; it makes both cards read
    // the desktop again.
    if (permissions)
        permissions->refresh();
    // Centres the guide on the screen under the cursor, falling back to the primary screen; when
    // there is neither, the window keeps its last position.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame(QPoint(), guide->size());
        frame.moveCenter(screen->availableGeometry().center());
        guide->move(frame.topLeft());
    }
    // showNormal also restores a minimised window; raise and activateWindow then bring it to the
    // front and give it focus.
    guide->showNormal();
    guide->raise();
    guide->activateWindow();
}

// Does nothing on the first page; the button is also disabled there by renderPage.
void OnboardingWindowController::previousPage() {
    if (page <= 0)
        return;
    --page;
    renderPage();
}

void OnboardingWindowController::nextPage() {
    // Before the last page, next only advances; it finishes the guide only on page 5.
    if (page < totalPages - 1) {
        ++page;
        renderPage();
        return;
    }
    // Only finishing with the box ticked ends the automatic showing; an unticked box never
    // clears a flag set earlier.
    if (suppress->isChecked())
        (void)VindlePreferences::setOnboardingCompleted(true);
    // Hidden, not closed: the window and its widgets stay, so the next show() reuses them.
    guide->hide();
}

void OnboardingWindowController::languageChanged() {
    // Each text goes through L10n::text, so running this again after a language change swaps them
    // all; renderPage then redoes the page-dependent texts and rebuilds the content view in the
    // new language.
    guide->setWindowTitle(L10n::text(message("欢迎使用 Quillet")));
    headerTitle->setText(L10n::text(message("Quillet 使用引导")));
    suppress->setText(L10n::text(message("不再自动显示引导")));
    previous->setText(L10n::text(message("上一步")));
    renderPage();
}

void OnboardingWindowController::renderPage() {
    // For example, page 2 shows as "3 / 6".
    pageCounter->setText(QStringLiteral("%1 / %2").arg(page + 1).arg(totalPages));
    previous->setEnabled(page > 0);
    const bool last = page == totalPages - 1;
    next->setText(L10n::text(last ? message("开始使用") : message("下一步")));

    // The old page goes at once, its timers with it.
    while (QLayoutItem* item = contentLayout->takeAt(0)) {
        // takeAt only detaches the item. Deleting its widget destroys the old view and its
        // children, and with them its timers; deleting the item frees the layout entry. A spacer
        // item has no widget, and deleting null is a no-op.
        delete item->widget();
        delete item;
    }
    // Cleared straight after the deletion so the accessors never return a dangling view; below,
    // only the one that matches the new page is set again.
    permissions = nullptr;
    illustrationView = nullptr;

    if (!last) {
        // Pages 0 to 4 index onboardingPages() directly, so that list must have at least
        // totalPages - 1 entries.
        const OnboardingPage shown = onboardingPages()[static_cast<std::size_t>(page)];
        pageTitle->setText(L10n::text(shown.title));
        pageBody->setText(L10n::text(shown.body));
        contentLayout->setContentsMargins(0, 0, 0, 0);
        illustrationView = new OnboardingIllustrationView(
            shown.illustration, L10n::text(shown.callout),
            IllustrationServices{.motionPreference = services.motionPreference,
                                 .uptime = services.uptime,
                                 .coverage = services.coverage});
        contentLayout->addWidget(illustrationView);
    } else {
        pageTitle->setText(L10n::text(permissionPageTitle()));
        pageBody->setText(L10n::text(permissionPageBody()));
        contentLayout->setContentsMargins(20, 16, 20, 16);
        // A fresh view is made each time the last page renders, so its periodic refresh runs only
        // while that page is shown and stops when the next renderPage deletes it.
        permissions = new PermissionSettingsView(services.permissions, services.showExplanation,
                                                 onHoverSettingChanged);
        contentLayout->addWidget(permissions);
    }
    // Runs for both branches, keeping the highlighted dot in step with the counter text.
    dots->setSelected(page);
}

} // namespace quillet
