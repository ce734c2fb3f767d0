// The application's quit, settings and edit actions with their key equivalents, titled in the
// current language. The application's own windows add them, so their shortcuts work while one of
// them has the focus; the edit actions go to the text field that has it. Main thread only.
#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QAction;

namespace quillet {

class MainMenu : public QObject {
    Q_OBJECT

public:
    // `showSettings` may be left out: then there is no settings action.
    explicit MainMenu(std::function<void()> quit, std::function<void()> showSettings = {},
                      QObject* parent = nullptr);
    ~MainMenu() override;

    // Makes the actions anew in the current language; those made before are deleted.
    void configure();
    const QList<QAction*>& actions() const { return items; }

private:
    std::function<void()> quit;
    std::function<void()> showSettings;
    QList<QAction*> items;
};

} // namespace quillet
