// Quillet's entry point: a tray application with no main window. The command line is
// handled first (help, version and defaults requests need no display); then the X display
// must answer before this process hands a command to the running Quillet or becomes it;
// everything else is set up by AppDelegate once the event loop runs.
#include "app/cli/CommandDispatcher.h"
#include "app/cli/CommandLineFrontEnd.h"
#include "app/cli/InstanceServer.h"
#include "app/localization/L10n.h"
#include "app/localization/LanguageController.h"
#include "app/logging/QtMessageLog.h"
#include "app/miniwindow/MiniWindowStatisticsReader.h"
#include "app/shell/AppDelegate.h"
#include "core/availability/AvailabilityMessages.h"
#include "core/cli/GuideStatistics.h"
#include "core/cli/PinsReport.h"
#include "core/cli/UpdateCheckReply.h"
#include "core/preferences/AppPreferencesDomain.h"
#include "platform/linux/AppEnvironment.h"
#include "platform/linux/HttpsHelper.h"
#include "platform/linux/JsonPreferencesFile.h"
#include "platform/linux/TerminationSignals.h"
#include "platform/linux/XdgPinsStateStore.h"
#include "platform/x11/DisplayCheck.h"
#include "platform/x11/X11Platform.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    using namespace quillet;

    // Never destroyed: Qt may still speak while its own globals go away after main returns.
    static auto* const qtMessages =
        new QtMessageLog(QtMessageLog::debugSwitchOn(), [](const std::string& line) {
            std::fprintf(stderr, "%s\n", line.c_str());
        });
    QtMessageLog::install(*qtMessages);

    // This program started again to make one HTTPS request for the running one.
    if (argc == 2 && std::string_view(argv[1]) == HttpsHelper::argument)
        return HttpsHelper::run(argc, argv);

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    auto local = CommandLineFrontEnd::runLocally(arguments);
    if (const int* status = std::get_if<int>(&local))
        return *status;
    const Command initialCommand = std::get<Command>(local);

    // Quillet works with X11 windows only; under a Wayland session it runs through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qgetenv("QT_QPA_PLATFORM") == "xcb") {
        std::fprintf(
            stderr,
            "quillet: no X display (DISPLAY is not set); start Quillet inside an X11 session\n");
        return 1;
    }
    // Before the instance is claimed and before Qt, which aborts without a display and would
    // leave the instance's socket and lock behind.
    if (auto reached = DisplayCheck::reachable(); !reached) {
        std::fprintf(stderr, "quillet: cannot reach X display \"%s\": %s\n",
                     qgetenv("DISPLAY").constData(), reached.error().description.c_str());
        return 1;
    }

    // Either the running instance takes the command, or this process becomes the instance.
    auto joined = CommandLineFrontEnd::joinInstance(arguments);
    if (const int* status = std::get_if<int>(&joined))
        return *status;
    InstanceRole& instance = std::get<InstanceRole>(joined);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillet"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillet"));
    QApplication::setDesktopFileName(QStringLiteral("quillet"));
    QApplication::setQuitOnLastWindowClosed(false);

    if (auto path = JsonPreferencesFile::defaultPath())
        AppPreferencesDomain::install(std::make_shared<JsonPreferencesFile>(*path));
    else
        std::fprintf(stderr, "quillet: settings will not be saved: %s\n",
                     path.error().description.c_str());

    auto platform = makeX11Platform();
    if (!platform) {
        std::fprintf(stderr, "quillet: %s\n", platform.error().description.c_str());
        return 1;
    }
    if (auto path = XdgPinsStateStore::defaultPath())
        (*platform)->pinsState = std::make_unique<XdgPinsStateStore>(*path);
    else
        std::fprintf(stderr, "quillet: pins will not be remembered: %s\n",
                     path.error().description.c_str());
    // What cannot work on this desktop, and why, said once in the user's language.
    for (const LocalizedMessage& text : explanations((*platform)->availability->report()))
        std::fprintf(stderr, "quillet: %s\n", L10n::text(text).toUtf8().constData());

    AppDelegate delegate(**platform, QApplication::arguments());
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);

    // SIGINT, SIGTERM and SIGHUP end the program through the same orderly shutdown as "quit".
    std::unique_ptr<QSocketNotifier> signalNotifier;
    if (auto fd = TerminationSignals::install()) {
        signalNotifier = std::make_unique<QSocketNotifier>(*fd, QSocketNotifier::Read);
        QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, &application,
                         [fd = *fd] {
                             TerminationSignals::drain(fd);
                             // Not quit(): it gives up when a window refuses to close, and
                             // mini window panels always refuse (they only hide).
                             QCoreApplication::exit(0);
                         });
    }

    CommandDispatcher dispatcher(CommandDispatcher::Target{
        .handleGlobalShortcut =
            [&](GlobalShortcutAction action) { delegate.handleGlobalShortcut(action); },
        .pinWindow =
            [&](WindowId id, CommandDispatcher::Outcome done) {
                delegate.pinWindow(id, std::move(done));
            },
        .pinFrontmostWindow =
            [&](CommandDispatcher::Outcome done) { delegate.pinFrontmostWindow(std::move(done)); },
        .showSettings = [&] { delegate.showSettings(); },
        .languageRemoved = [] { LanguageController::shared().reload(false); },
        .statistics =
            [&] {
                std::string text = miniWindowStatisticsReport(delegate.miniWindows().all());
                if (const auto guide = delegate.guideStatistics())
                    text += guideStatisticsReport(*guide);
                return text;
            },
        .shortcutStatus = [&](ShortcutCommand command) { return delegate.shortcutStatus(command); },
        .checkForUpdates =
            [&](CommandDispatcher::Reply reply) {
                delegate.updateChecks().checkForUpdates(
                    [reply = std::move(reply)](const UpdateController::CheckOutcome& outcome) {
                        UpdateCheckFacts facts;
                        facts.snapshot = outcome.snapshot;
                        facts.availableRelease = outcome.availableRelease;
                        facts.runningVersion = AppEnvironment::version();
                        reply(updateCheckReply(facts, [](const LocalizedMessage& text) {
                            return L10n::text(text).toStdString();
                        }));
                    });
            },
        .showOnboarding = [&] { delegate.showOnboarding(); },
        .pins =
            [&] {
                const PinMemoryController* memory = delegate.pinMemory();
                return pinsReport(memory ? memory->listing() : std::vector<PinReportLine>{});
            },
        .forgetPins = [&]() -> Status {
            if (PinMemoryController* memory = delegate.pinMemory())
                return memory->forget();
            return fail(ErrorCode::unavailable, "pins are not remembered: the state folder is "
                                                "not known");
        },
    });
    // What this version can do; the other commands answer that they are not available.
    dispatcher.setAvailable(CommandDispatcher::Feature::arrangement, true);
    dispatcher.setAvailable(CommandDispatcher::Feature::regionSelection, true);
    dispatcher.setAvailable(CommandDispatcher::Feature::cursorLocator, true);
    dispatcher.setAvailable(CommandDispatcher::Feature::settingsWindow, true);
    dispatcher.setAvailable(CommandDispatcher::Feature::previews, true);
    InstanceServer instanceServer(
        [&](const std::vector<std::string>& request, InstanceServer::Reply reply) {
            dispatcher.dispatch(request, std::move(reply));
        });

    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    // Requests are taken once the launch sequence has run.
    QTimer::singleShot(0, &instanceServer, [&] {
        if (auto listening = instanceServer.listen(instance.lease.takeListeningSocket());
            !listening)
            std::fprintf(stderr, "quillet: %s\n", listening.error().description.c_str());
        CommandLineFrontEnd::applyInitialCommand(dispatcher, initialCommand);
    });
    return QApplication::exec();
}
