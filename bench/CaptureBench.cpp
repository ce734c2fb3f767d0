// quillet_capture_bench: the measuring half of the capture benchmark (bench/run drives it).
//
//   quillet_capture_bench capture --window ID --fps N --seconds S --xserver-pid PID
//       captures the window with the X11 capture service at N frames a second; after one
//       second of warm-up it measures S seconds: CPU time of this process and of the X server
//       (utime + stime from /proc/<pid>/stat) and the frames delivered.
//   quillet_capture_bench observe --pid PID --seconds S --xserver-pid PID --progress FILE
//       the same measurement of another capturing process (ffmpeg's x11grab), which must keep
//       running for the warm-up and the S seconds; its frames are read from the -progress
//       file it writes.
//   quillet_capture_bench floor --size WxH
//       the memory-bandwidth floor: CPU time of copying one frame of that size.
//
// Each prints one line of key=value pairs.
#include "platform/x11/capture/X11CaptureService.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

[[noreturn]] void usage(const char* message) {
    std::fprintf(stderr, "quillet_capture_bench: %s\n", message);
    std::exit(2);
}

// utime + stime of a process in milliseconds; nothing when it is gone.
std::optional<double> cpuMilliseconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name may hold spaces; the fields after it are plain.
    const auto close = text.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    std::vector<std::string> values;
    while (fields >> field) {
        values.push_back(field);
    }
    // State is field 3; utime and stime are fields 14 and 15.
    if (values.size() < 13) {
        return std::nullopt;
    }
    const double ticks = std::stod(values[11]) + std::stod(values[12]);
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

struct Options {
    std::map<std::string, std::string> values;

    std::string text(const std::string& name) const {
        auto found = values.find(name);
        if (found == values.end()) {
            usage(("--" + name + " is needed").c_str());
        }
        return found->second;
    }
    long number(const std::string& name) const { return std::stol(text(name), nullptr, 0); }
};

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) != 0) {
            usage("options are --name value");
        }
        options.values[argv[i] + 2] = argv[i + 1];
    }
    return options;
}

// CPU of `subject` and the X server over `seconds` after a one-second warm-up.
struct Measurement {
    double subjectMs = 0;
    double serverMs = 0;
};

template <class During>
std::optional<Measurement> measure(pid_t subject, pid_t server, long seconds, During during) {
    std::this_thread::sleep_for(1s);
    const auto subject0 = cpuMilliseconds(subject);
    const auto server0 = cpuMilliseconds(server);
    during(true);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const auto subject1 = cpuMilliseconds(subject);
    const auto server1 = cpuMilliseconds(server);
    during(false);
    if (!subject0 || !subject1 || !server0 || !server1) {
        return std::nullopt;
    }
    return Measurement{*subject1 - *subject0, *server1 - *server0};
}

int capture(const Options& options) {
    const auto window = quillet::WindowId(options.number("window"));
    const int fps = int(options.number("fps"));
    const long seconds = options.number("seconds");
    const auto server = pid_t(options.number("xserver-pid"));
    auto service = quillet::X11CaptureService::create();
    if (!service) {
        usage(service.error().description.c_str());
    }
    std::atomic<long> frames{0};
    std::mutex mutex;
    std::condition_variable started;
    std::optional<quillet::Result<std::shared_ptr<quillet::CaptureStream>>> result;
    (*service)->startStream({quillet::WindowCaptureSource{window}, {}, fps},
                            {[&](quillet::CapturedFrame) { ++frames; }, [](quillet::Error) {}},
                            [&](quillet::Result<std::shared_ptr<quillet::CaptureStream>> r) {
                                std::lock_guard lock(mutex);
                                result = std::move(r);
                                started.notify_all();
                            });
    {
        std::unique_lock lock(mutex);
        started.wait(lock, [&] { return result.has_value(); });
    }
    if (!*result) {
        usage(result->error().description.c_str());
    }
    long counted = 0;
    auto measured = measure(getpid(), server, seconds, [&](bool begin) {
        counted = begin ? -frames.load() : counted + frames.load();
    });
    (**result)->stop();
    if (!measured) {
        usage("a process to measure went away");
    }
    std::printf("subject_ms=%.1f server_ms=%.1f frames=%ld seconds=%ld\n", measured->subjectMs,
                measured->serverMs, counted, seconds);
    return 0;
}

// The last "frame=N" that ffmpeg wrote to its -progress file.
long progressFrames(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    long frames = 0;
    while (std::getline(file, line)) {
        if (line.rfind("frame=", 0) == 0) {
            frames = std::stol(line.substr(6));
        }
    }
    return frames;
}

int observe(const Options& options) {
    const auto subject = pid_t(options.number("pid"));
    const auto server = pid_t(options.number("xserver-pid"));
    const long seconds = options.number("seconds");
    const std::string progress = options.text("progress");
    long counted = 0;
    auto measured = measure(subject, server, seconds, [&](bool begin) {
        counted = begin ? -progressFrames(progress) : counted + progressFrames(progress);
    });
    if (!measured) {
        usage("a process to measure went away");
    }
    std::printf("subject_ms=%.1f server_ms=%.1f frames=%ld seconds=%ld\n", measured->subjectMs,
                measured->serverMs, counted, seconds);
    return 0;
}

int floor(const Options& options) {
    const std::string size = options.text("size");
    const auto x = size.find('x');
    if (x == std::string::npos) {
        usage("--size needs WxH");
    }
    const std::size_t bytes = std::stoul(size.substr(0, x)) * std::stoul(size.substr(x + 1)) * 4;
    std::vector<unsigned char> from(bytes, 1);
    std::vector<unsigned char> to(bytes, 0);
    constexpr int rounds = 200;
    timespec begin{};
    timespec end{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &begin);
    for (int i = 0; i < rounds; ++i) {
        from[std::size_t(i) % bytes] = static_cast<unsigned char>(i);
        std::memcpy(to.data(), from.data(), bytes);
    }
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    const double ms =
        double(end.tv_sec - begin.tv_sec) * 1000.0 + double(end.tv_nsec - begin.tv_nsec) / 1e6;
    std::printf("memcpy_ms_per_frame=%.3f check=%d\n", ms / rounds, int(to[bytes / 2]));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        usage("capture, observe or floor");
    }
    const std::string mode = argv[1];
    const Options options = parse(argc, argv);
    if (mode == "capture") {
        return capture(options);
    }
    if (mode == "observe") {
        return observe(options);
    }
    if (mode == "floor") {
        return floor(options);
    }
    usage("capture, observe or floor");
}
