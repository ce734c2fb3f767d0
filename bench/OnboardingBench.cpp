// quillet_onboarding_bench: the measuring half of the guide benchmark (bench/onboarding
// drives it in a virtual X session).
//
//   quillet_onboarding_bench --seconds S
//       shows the guide on each illustrated page in turn, then minimised, covered by another
//       window and hidden, S seconds each after a second of warm-up, and measures this
//       process's CPU time (utime + stime from /proc) in each; prints one line per state with
//       the share of one core, and the idle process's share for comparison.
#include "app/onboarding/OnboardingWindowController.h"
#include "platform/x11/X11WindowCoverage.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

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
    std::fprintf(stderr, "quillet_onboarding_bench: %s\n", message);
    std::exit(2);
}

// utime + stime of this process in milliseconds.
double ownCpuMilliseconds() {
    std::ifstream file("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::vector<std::string> values;
    for (std::string field; fields >> field;)
        values.push_back(field);
    if (values.size() < 13)
        return 0;
    return (std::stod(values[11]) + std::stod(values[12])) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

void runFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The share of one core this process used over `seconds`, after a second of warm-up.
double measure(int seconds) {
    runFor(1000);
    const double before = ownCpuMilliseconds();
    runFor(seconds * 1000);
    return (ownCpuMilliseconds() - before) / (seconds * 10.0);
}

} // namespace

int main(int argc, char** argv) {
    int seconds = 10;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else
            usage("usage: quillet_onboarding_bench --seconds S");
    }
    if (seconds <= 0)
        usage("--seconds needs a positive number");

    QApplication application(argc, argv);
    // Coverage as the program learns it, so a covered guide pauses as it does there.
    auto coverage = X11WindowCoverage::create("");
    if (!coverage)
        usage(coverage.error().description.c_str());
    OnboardingWindowController guide(OnboardingServices{.coverage = coverage->get()}, [](bool) {});

    std::printf("idle, guide never shown: %.2f%% of one core\n", measure(seconds));
    for (int page = 0; page < OnboardingWindowController::totalPages - 1; ++page) {
        guide.show(page);
        std::printf("page %d animating: %.2f%% of one core\n", page + 1, measure(seconds));
    }

    guide.show(0);
    guide.window().showMinimized();
    std::printf("minimised: %.2f%% of one core\n", measure(seconds));

    guide.show(0);
    QWidget cover;
    cover.setWindowFlag(Qt::WindowStaysOnTopHint);
    cover.setGeometry(guide.window().geometry().adjusted(-40, -60, 40, 40));
    cover.show();
    std::printf("covered by another window: %.2f%% of one core\n", measure(seconds));
    cover.hide();

    guide.window().hide();
    std::printf("hidden: %.2f%% of one core\n", measure(seconds));
    return 0;
}
