// Quillet's entry point: a tray application with no main window. Everything is set up by
// AppDelegate once the event loop runs.
#include "app/shell/AppDelegate.h"
#include "core/preferences/AppPreferencesDomain.h"
#include "platform/linux/JsonPreferencesFile.h"
#include "platform/linux/TerminationSignals.h"
#include "platform/x11/X11Platform.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    using namespace quillet;

    // Quillet works with X11 windows only; under a Wayland session it runs through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qgetenv("QT_QPA_PLATFORM") == "xcb") {
        std::fprintf(stderr, "quillet: no X display (DISPLAY is not set); start Quillet inside an X11 session\n");
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillet"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillet"));
    QApplication::setDesktopFileName(QStringLiteral("quillet"));
    QApplication::setQuitOnLastWindowClosed(false);

    if (auto path = JsonPreferencesFile::defaultPath())
        AppPreferencesDomain::install(std::make_shared<JsonPreferencesFile>(*path));
    else
        std::fprintf(stderr, "quillet: settings will not be saved: %s\n", path.error().description.c_str());

    auto platform = makeX11Platform();
    if (!platform) {
        std::fprintf(stderr, "quillet: %s\n", platform.error().description.c_str());
        return 1;
    }

    AppDelegate delegate(**platform, QApplication::arguments());
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);

    // SIGINT, SIGTERM and SIGHUP end the program through the same orderly shutdown as "quit".
    std::unique_ptr<QSocketNotifier> signalNotifier;
    if (auto fd = TerminationSignals::install()) {
        signalNotifier = std::make_unique<QSocketNotifier>(*fd, QSocketNotifier::Read);
        QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, &application, [fd = *fd] {
            TerminationSignals::drain(fd);
            QCoreApplication::quit();
        });
    }

    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return QApplication::exec();
}
