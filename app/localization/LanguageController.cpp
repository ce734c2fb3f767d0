/*
 * Keeps the language context (stored choice, effective language, locale identifier, revision) and
 * posts `appLanguageDidChange` when it changes. There are two ways to a reload. The scheduler that
 * `shared()` installs runs a forced one. A `LocaleChange` event on the application object queues
 * an unforced one. Both go through a zero-delay timer, so they run on the event loop after the
 * call that triggered them has returned.
 */
#include "app/localization/LanguageController.h"

#include "app/localization/SystemPreferredLanguages.h"
#include "core/localization/AppLanguage.h"
#include "core/preferences/LanguagePreference.h"
#include "core/preferences/PreferenceNotifications.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace quillet {

LanguageController::LanguageController(PreferredLanguagesSource preferredLanguagesSource,
                                       NotificationCenter& notificationCenter, QObject* parent)
    : QObject(parent), preferredLanguages(std::move(preferredLanguagesSource)),
      center(notificationCenter) {
    const AppLanguage preference = storedAppLanguage();
    const std::string effective(rawValue(effectiveLanguage(preference, preferredLanguages())));
    // The locale identifier starts equal to the effective language. Revision 0 marks the context
    // read at construction, before anything was announced.
    current = LanguageContext{std::string(rawValue(preference)), effective, effective, 0};
    // When no Qt application exists at construction, no filter is installed, and this instance
    // never sees locale changes.
    if (auto* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

LanguageController& LanguageController::shared() {
    // Lives for the whole process, like the application's other process-wide state.
    static LanguageController* const controller = [] {
        auto* created = new LanguageController(systemPreferredLanguages);
        // Each scheduled forced reload waits for a zero-delay timer whose context is the
        // controller, so it runs after the preference write that scheduled it has returned.
        setLanguageReloadScheduler([] {
            QTimer::singleShot(0, &LanguageController::shared(),
                               [] { LanguageController::shared().reload(true); });
        });
        return created;
    }();
    return *controller;
}

void LanguageController::reload(bool force) {
    const AppLanguage preference = storedAppLanguage();
    const std::string_view effective =
        rawValue(effectiveLanguage(preference, preferredLanguages()));
    // An unforced reload announces when either the stored choice or the effective language
    // differs. A stored choice that stays the same while the preferred languages change the
    // language in effect still announces.
    if (!force && rawValue(preference) == current.preference &&
        effective == current.effectiveLanguage)
        return;
    current.preference = rawValue(preference);
    current.effectiveLanguage = effective;
    current.localeIdentifier = effective;
    // The revision rises with every announced change, forced ones included, so two contexts with
    // the same language can still be told apart.
    ++current.revision;
    center.post(PreferenceNotification::appLanguageDidChange);
}

bool LanguageController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange)
        QTimer::singleShot(0, this, [this] { reload(false); });
    return QObject::eventFilter(watched, event);
}

} // namespace quillet
