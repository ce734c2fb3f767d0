// Keeps the application's language context and announces every change of it as
// "quilletAppLanguageDidChange". A stored choice written through
// VindlePreferences::setLanguage always announces once (forced reload); a change of
// the desktop's languages announces only when it changes the language in effect.
//
// Linux sends a running process no notice when the desktop's languages change (it
// keeps its environment), so the unforced reload runs only when Qt delivers a
// QEvent::LocaleChange to the application object.
#pragma once

#include "core/localization/LanguageContext.h"
#include "core/notifications/NotificationCenter.h"

#include <QObject>

#include <functional>
#include <string>
#include <vector>

namespace quillet {

class LanguageController : public QObject {
    Q_OBJECT
public:
    using PreferredLanguagesSource = std::function<std::vector<std::string>()>;

    // Reads the stored choice at once (revision 0) and watches the application for
    // locale changes when a Qt application exists.
    explicit LanguageController(PreferredLanguagesSource preferredLanguages,
                                NotificationCenter& center = NotificationCenter::defaultCenter(),
                                QObject* parent = nullptr);

    // The process's controller, created on first use and kept until exit. Creating it
    // also makes VindlePreferences::setLanguage schedule its forced reload.
    static LanguageController& shared();

    const LanguageContext& context() const { return current; }

    // Re-reads the stored choice and the preferred languages; announces when forced or
    // when either the stored choice or the language in effect changed.
    void reload(bool force);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PreferredLanguagesSource preferredLanguages;
    NotificationCenter& center;
    LanguageContext current;
};

} // namespace quillet
