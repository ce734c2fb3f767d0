/*
 * Builds the update window once, in the constructor, and afterwards only rewrites its texts,
 * symbol, spinner and buttons from the coordinator's state. The constructor registers three
 * callbacks: the coordinator observer, the coordinator's onPresent and the language notification.
 * Each holds a QPointer, so a call arriving after the controller is gone does nothing, and the
 * destructor removes all three. Every path that changes what is shown ends in render(), which asks
 * presentUpdateCheck for the whole presentation. The buttons call into the coordinator, and any
 * close of the panel reports windowClosed to it.
 */
#include "app/update/UpdateCheckWindowController.h"

#include "app/localization/L10n.h"
#include "app/update/UpdateCheckPanel.h"
#include "app/update/UpdateSpinner.h"
#include "app/update/UpdateSymbolImage.h"
#include "core/preferences/PreferenceNotifications.h"
#include "core/updates/UpdateCheckPresentation.h"

#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quillet {

namespace {

// Side in points of the symbol slot, the icon label, the spinner and the image updateSymbolImage
// draws, so all four line up.
constexpr int symbolSide = 64;

} // namespace

UpdateCheckWindowController::UpdateCheckWindowController(UpdateCoordinator& coordinator,
                                                         std::string runningVersion,
                                                         NotificationCenter& center)
    : coordinator(coordinator), runningVersion(std::move(runningVersion)), center(center),
      panel(std::make_unique<UpdateCheckPanel>()) {
    panel->setFixedSize(panelWidth, panelHeight);
    // The panel calls onClosed on every close, including closeWindow(), so the coordinator always
    // learns the window is off screen.
    panel->onClosed = [this] { this->coordinator.windowClosed(); };

    iconView = new QLabel;
    iconView->setObjectName(QStringLiteral("icon"));
    iconView->setFixedSize(symbolSide, symbolSide);
    progressIndicator = new UpdateSpinner;
    progressIndicator->setObjectName(QStringLiteral("spinner"));
    progressIndicator->setFixedSize(symbolSide, symbolSide);
    progressIndicator->hide();
    // The spinner takes the symbol's place.
    auto* symbolSlot = new QWidget;
    symbolSlot->setFixedSize(symbolSide, symbolSide);
    auto* symbolStack = new QGridLayout(symbolSlot);
    symbolStack->setContentsMargins(0, 0, 0, 0);
    // Icon and spinner share grid cell (0, 0) and sit on top of each other; render() keeps at most
    // one of them visible.
    symbolStack->addWidget(iconView, 0, 0);
    symbolStack->addWidget(progressIndicator, 0, 0);

    titleLabel = new QLabel;
    titleLabel->setObjectName(QStringLiteral("title"));
    QFont titleFont = titleLabel->font();
    titleFont.setBold(true);
    // The title is 1.35 times the default size, so a 10 pt default becomes 13.5 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    titleLabel->setFont(titleFont);
    detailLabel = new QLabel;
    detailLabel->setObjectName(QStringLiteral("detail"));
    detailLabel->setForegroundRole(QPalette::PlaceholderText);
    detailLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Plain text keeps localised and service texts from being read as rich text. A fixed 512-point
    // width with word wrap makes the notes widget's height follow the text, so the scroll area
    // only ever scrolls vertically.
    for (QLabel* label : {titleLabel, detailLabel}) {
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setFixedWidth(notesTextWidth);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    auto* notes = new QWidget;
    auto* notesLayout = new QVBoxLayout(notes);
    notesLayout->setContentsMargins(0, 0, 0, 0);
    notesLayout->setSpacing(10);
    notesLayout->addWidget(titleLabel);
    notesLayout->addWidget(detailLabel);
    // The stretch keeps short texts at the top once widgetResizable makes the notes widget fill
    // the viewport.
    notesLayout->addStretch(1);
    notesScrollView = new QScrollArea;
    notesScrollView->setObjectName(QStringLiteral("notes"));
    notesScrollView->setFrameShape(QFrame::NoFrame);
    notesScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notesScrollView->setWidgetResizable(true);
    notesScrollView->setWidget(notes);

    primaryButton = new QPushButton;
    primaryButton->setObjectName(QStringLiteral("primary"));
    // As the default button it is pressed by Return.
    primaryButton->setDefault(true);
    reopenButton = new QPushButton;
    reopenButton->setObjectName(QStringLiteral("reopen"));
    secondaryButton = new QPushButton;
    secondaryButton->setObjectName(QStringLiteral("close"));
    connect(primaryButton, &QPushButton::clicked, this, [this] { performPrimaryAction(); });
    connect(reopenButton, &QPushButton::clicked, this, [this] { reopenDownload(); });
    connect(secondaryButton, &QPushButton::clicked, this, [this] { closeWindow(); });

    auto* content = new QHBoxLayout;
    content->setSpacing(20);
    content->addWidget(symbolSlot, 0, Qt::AlignTop);
    content->addWidget(notesScrollView, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(secondaryButton);
    buttons->addWidget(reopenButton);
    buttons->addWidget(primaryButton);
    auto* layout = new QVBoxLayout(panel.get());
    layout->setContentsMargins(24, 24, 24, 18);
    layout->addLayout(content, 1);
    layout->addLayout(buttons);

    // The coordinator and the notification center keep these callbacks. A callback that runs after
    // the controller is deleted finds self null and returns.
    QPointer<UpdateCheckWindowController> self(this);
    coordinatorObserver = coordinator.observe([self] {
        if (self)
            self->render();
    });
    coordinator.onPresent = [self] {
        if (self)
            self->present();
    };
    languageObserver = center.addObserver(PreferenceNotification::appLanguageDidChange, [self] {
        if (self)
            self->languageChanged();
    });
    // Sets the fixed texts and renders once, so the hidden window already has contents before its
    // first present().
    languageChanged();
}

UpdateCheckWindowController::~UpdateCheckWindowController() {
    // Unregisters before the members are destroyed. Clearing onPresent stops the coordinator from
    // calling into a destroyed controller.
    languageObserver.reset();
    coordinator.removeObserver(coordinatorObserver);
    coordinator.onPresent = nullptr;
    // The window goes away with the controller without telling the coordinator.
    panel->onClosed = nullptr;
}

QWidget& UpdateCheckWindowController::window() {
    return *panel;
}

void UpdateCheckWindowController::present() {
    render();
    // Uses the screen under the pointer, then the primary screen. With neither, the window shows
    // wherever it was. For an available area of 1920×1040 at (0, 0), the 640×340 frame's top-left
    // lands at (640, 350).
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame(QPoint(), panel->size());
        frame.moveCenter(screen->availableGeometry().center());
        panel->move(frame.topLeft());
    }
    // show, raise and activateWindow together put the window in front with keyboard focus, even
    // when it was already visible behind others.
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void UpdateCheckWindowController::performPrimaryAction() {
    // With a release on offer the button opens it with download(false); the reopen button passes
    // true instead. Without one it starts a manual check.
    if (coordinator.availableRelease())
        coordinator.download(false);
    else
        coordinator.manualCheck();
}

void UpdateCheckWindowController::reopenDownload() {
    coordinator.download(true);
}

void UpdateCheckWindowController::closeWindow() {
    // The panel does not delete itself on close, so this only hides it; closeEvent then reports
    // through onClosed.
    panel->close();
}

void UpdateCheckWindowController::languageChanged() {
    // Only these fixed texts are set here. render() afterwards redoes every state-dependent text
    // in the new language.
    panel->setWindowTitle(L10n::text(message("Quillet 更新")));
    reopenButton->setText(L10n::text(LocalizedMessage(MessageKey::updateReopen)));
    secondaryButton->setText(L10n::text(message("关闭")));
    render();
}

void UpdateCheckWindowController::render() {
    // The whole presentation is derived again from the coordinator's facts and the running version
    // on each call; nothing from earlier renders is kept.
    const UpdateCheckPresentation shown =
        presentUpdateCheck(UpdateCheckFacts::of(coordinator, runningVersion));

    titleLabel->setText(L10n::text(shown.title));
    QStringList lines;
    for (const LocalizedMessage& line : shown.detail)
        lines << L10n::text(line);
    // Detail lines are joined with newlines; an empty detail list leaves the label empty.
    detailLabel->setText(lines.join(QLatin1Char('\n')));

    // The symbol is redrawn each time with the panel's current palette and pixel ratio.
    // UpdateSymbol::none gives a transparent image, and the label is hidden below.
    iconView->setPixmap(QPixmap::fromImage(
        updateSymbolImage(shown.symbol, symbolSide, panel->palette(), panel->devicePixelRatioF())));
    // The icon hides while the spinner runs or when there is no symbol; start() and stop() show
    // and hide the spinner themselves.
    iconView->setVisible(!shown.spinnerVisible && shown.symbol != UpdateSymbol::none);
    if (shown.spinnerVisible)
        progressIndicator->start();
    else
        progressIndicator->stop();

    primaryButton->setText(L10n::text(shown.primaryTitle));
    primaryButton->setVisible(shown.primaryVisible);
    primaryButton->setEnabled(shown.primaryEnabled);
    reopenButton->setVisible(shown.reopenVisible);

    // adjustSize recomputes the notes' height for the new text, and the scroll position returns to
    // the top so a new message is read from its start.
    notesScrollView->widget()->adjustSize();
    notesScrollView->verticalScrollBar()->setValue(0);
}

} // namespace quillet
