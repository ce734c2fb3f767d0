// quillet_hover_bench: the measuring half of the pin button benchmark (bench/hover-trigger
// drives it).
//
//   quillet_hover_bench --seconds S --xserver-pid PID
//       with the X11 platform, first idles S seconds, then runs the pin button's controller
//       (its 0.2 s pointer poll and the once-a-second catalog refresh) S seconds, each after
//       one second of warm-up, measuring the CPU time (utime + stime from /proc) of this
//       process and of the X server in both; prints one line of key=value pairs, the extra
//       CPU of the controller as a share of one core included.
#include "app/catalog/SerialWorker.h"
#include "app/catalog/WindowCatalog.h"
#include "app/hovertrigger/HoverTriggerController.h"
#include "platform/x11/X11Platform.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace quillet;

[[noreturn]] void usage(const char* message) {
    std::fprintf(stderr, "quillet_hover_bench: %s\n", message);
    std::exit(2);
}

// utime + stime of a process in milliseconds; nothing when it is gone.
std::optional<double> cpuMilliseconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(close + 2));
    std::vector<std::string> values;
    for (std::string field; fields >> field;)
        values.push_back(field);
    if (values.size() < 13)
        return std::nullopt;
    return (std::stod(values[11]) + std::stod(values[12])) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Runs the event loop for `milliseconds`.
void runFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Measurement {
    double ownMs = 0;
    double serverMs = 0;
};

// CPU over `seconds` of the event loop, after a second of warm-up.
Measurement measure(pid_t server, int seconds) {
    runFor(1000);
    const auto own0 = cpuMilliseconds(getpid());
    const auto server0 = cpuMilliseconds(server);
    runFor(seconds * 1000);
    const auto own1 = cpuMilliseconds(getpid());
    const auto server1 = cpuMilliseconds(server);
    if (!own0 || !own1 || !server0 || !server1)
        usage("the CPU time could not be read");
    return {*own1 - *own0, *server1 - *server0};
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    int seconds = 10;
    pid_t server = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--xserver-pid") == 0)
            server = pid_t(std::atoi(argv[i + 1]));
        else
            usage("options are --seconds S --xserver-pid PID");
    }
    if (server <= 0 || seconds <= 0)
        usage("--seconds and --xserver-pid are needed");
    auto made = makeX11Platform();
    if (!made)
        usage(made.error().description.c_str());
    Platform& platform = **made;
    if (!platform.windowStack || !platform.overlayWindows || !platform.capture || !platform.screens)
        usage("the platform lacks what the pin button needs");
    Screens& screens = *platform.screens;
    SerialWorker worker;
    const OwnApplicationIdentity own{platform.workspace->ownProcessId(),
                                     WindowCatalog::ownBundleIdentifier};
    WindowCatalog catalog(*platform.windowServer, *platform.capture, worker, own);
    HoverTriggerController controller(
        HoverTriggerServices{
            .screens = screens,
            .windowStack = *platform.windowStack,
            .overlayWindows = *platform.overlayWindows,
            .catalog = &catalog,
            .permissions = platform.permissions.get(),
            .motionPreference = platform.motionPreference.get(),
            .own = own,
            .compositorRunning = [] { return false; },
        },
        [](WindowId) {});

    const Measurement idle = measure(server, seconds);
    controller.start();
    const Measurement polling = measure(server, seconds);
    controller.stop();

    const double extraMs = (polling.ownMs - idle.ownMs) + (polling.serverMs - idle.serverMs);
    std::printf("seconds=%d idle_own_ms=%.0f idle_server_ms=%.0f polling_own_ms=%.0f "
                "polling_server_ms=%.0f extra_core_percent=%.2f windows=%zu\n",
                seconds, idle.ownMs, idle.serverMs, polling.ownMs, polling.serverMs,
                extraMs / (seconds * 1000.0) * 100.0,
                platform.windowStack->frontToBack().value_or(std::vector<StackedWindow>{}).size());
    return 0;
}
