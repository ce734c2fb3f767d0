// Runs a fuzz target without libFuzzer: seeded, bounded mutation of the seed inputs. It takes
// the subset of libFuzzer's flags the tests use, so one command line serves both engines:
//   -seed=N -runs=N -max_total_time=SECONDS -max_len=BYTES -seed_inputs=FILE,FILE,...
//   -artifact_prefix=PATH
// Other flags are libFuzzer's own and are ignored. Without coverage feedback the mutations
// lean on structure instead: ranges are repeated (deep nesting, long runs) and pieces of one
// seed are spliced into another.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using namespace std::string_view_literals;
using Bytes = std::vector<std::uint8_t>;

struct Options {
    std::uint64_t seed = 1;
    long runs = 10000;
    double maxTotalSeconds = 10;
    std::size_t maxLength = 4096;
    std::vector<std::string> seedFiles;
    std::string artifactPrefix = "./";
};

// The input being run, for the fatal-signal handler to save.
const std::uint8_t* currentData = nullptr;
std::size_t currentSize = 0;
char crashPath[4096];

void saveInputAndDie(int signal) {
    // Only async-signal-safe calls from here on.
    const int fd = ::open(crashPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (currentSize > 0 && ::write(fd, currentData, currentSize) < 0) {
            // Nothing more can be done inside a signal handler.
        }
        ::close(fd);
    }
    static constexpr char note[] = "fuzz: the failing input was saved to ";
    if (::write(STDERR_FILENO, note, sizeof note - 1) >= 0 &&
        ::write(STDERR_FILENO, crashPath, std::strlen(crashPath)) >= 0 &&
        ::write(STDERR_FILENO, "\n", 1) >= 0) {
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void catchFatalSignals() {
    // Its own stack, so that a stack overflow can still be reported.
    static std::vector<char> alternateStack(1 << 16);
    stack_t stack{};
    stack.ss_sp = alternateStack.data();
    stack.ss_size = alternateStack.size();
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = saveInputAndDie;
    action.sa_flags = SA_ONSTACK;
    for (const int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        ::sigaction(signal, &action, nullptr);
}

bool readFile(const std::string& path, Bytes& into) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    into.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const auto equals = argument.find('=');
        if (!argument.starts_with('-') || equals == std::string_view::npos) {
            std::fprintf(stderr, "fuzz: unexpected argument %s\n", argv[i]);
            return false;
        }
        const std::string name(argument.substr(1, equals - 1));
        const std::string value(argument.substr(equals + 1));
        if (name == "seed")
            options.seed = std::strtoull(value.c_str(), nullptr, 10);
        else if (name == "runs")
            options.runs = std::strtol(value.c_str(), nullptr, 10);
        else if (name == "max_total_time")
            options.maxTotalSeconds = std::strtod(value.c_str(), nullptr);
        else if (name == "max_len")
            options.maxLength = std::strtoull(value.c_str(), nullptr, 10);
        else if (name == "artifact_prefix")
            options.artifactPrefix = value;
        else if (name == "seed_inputs") {
            std::stringstream list(value);
            for (std::string file; std::getline(list, file, ',');)
                if (!file.empty())
                    options.seedFiles.push_back(file);
        }
    }
    return true;
}

class Mutator {
public:
    Mutator(std::uint64_t seed, const std::vector<Bytes>& seeds, std::size_t maxLength)
        : random(seed), seeds(seeds), maxLength(maxLength) {}

    Bytes next() {
        Bytes input = seeds[below(seeds.size())];
        const std::size_t steps = 1 + below(6);
        for (std::size_t i = 0; i < steps; ++i)
            mutate(input);
        if (input.size() > maxLength)
            input.resize(maxLength);
        return input;
    }

private:
    std::size_t below(std::size_t bound) {
        return bound == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
    }

    void mutate(Bytes& input) {
        // Bytes that change how a text decoder reads what follows.
        static constexpr std::string_view special = "\"\\{}[],:-+.eE0123456789 \n\t\x00\xff\xc3"sv;
        const std::size_t at = below(input.size() + 1);
        switch (below(7)) {
        case 0:
            if (!input.empty())
                input[below(input.size())] ^= static_cast<std::uint8_t>(1u << below(8));
            break;
        case 1:
            if (!input.empty())
                input[below(input.size())] =
                    static_cast<std::uint8_t>(special[below(special.size())]);
            break;
        case 2:
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(at),
                         static_cast<std::uint8_t>(below(256)));
            break;
        case 3: {
            const std::size_t length = below(input.size() - std::min(at, input.size()) + 1);
            input.erase(input.begin() + static_cast<std::ptrdiff_t>(at),
                        input.begin() + static_cast<std::ptrdiff_t>(at + length));
            break;
        }
        case 4: {
            // One range repeated in place: deep nesting, long runs of one thing.
            if (input.empty())
                break;
            const std::size_t start = below(input.size());
            const std::size_t length = 1 + below(std::min<std::size_t>(input.size() - start, 16));
            const Bytes piece(input.begin() + static_cast<std::ptrdiff_t>(start),
                              input.begin() + static_cast<std::ptrdiff_t>(start + length));
            const std::size_t times = 1 + below(64);
            for (std::size_t i = 0; i < times && input.size() < maxLength; ++i)
                input.insert(input.begin() + static_cast<std::ptrdiff_t>(start), piece.begin(),
                             piece.end());
            break;
        }
        case 5: {
            // A piece of another seed.
            const Bytes& other = seeds[below(seeds.size())];
            if (other.empty())
                break;
            const std::size_t start = below(other.size());
            const std::size_t length = 1 + below(other.size() - start);
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(at),
                         other.begin() + static_cast<std::ptrdiff_t>(start),
                         other.begin() + static_cast<std::ptrdiff_t>(start + length));
            break;
        }
        default:
            input.resize(at);
            break;
        }
    }

    std::mt19937_64 random;
    const std::vector<Bytes>& seeds;
    std::size_t maxLength;
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options))
        return 2;
    std::vector<Bytes> seeds;
    for (const std::string& file : options.seedFiles) {
        Bytes bytes;
        if (!readFile(file, bytes)) {
            std::fprintf(stderr, "fuzz: cannot read the seed input %s\n", file.c_str());
            return 2;
        }
        seeds.push_back(std::move(bytes));
    }
    if (seeds.empty())
        seeds.emplace_back();
    std::snprintf(crashPath, sizeof crashPath, "%scrash-input", options.artifactPrefix.c_str());
    catchFatalSignals();

    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<double>(options.maxTotalSeconds));
    Mutator mutator(options.seed, seeds, options.maxLength);
    long run = 0;
    auto execute = [&](const Bytes& input) {
        currentData = input.data();
        currentSize = input.size();
        LLVMFuzzerTestOneInput(input.data(), input.size());
        ++run;
    };
    for (const Bytes& seed : seeds)
        execute(seed);
    while (run < options.runs && std::chrono::steady_clock::now() < deadline)
        execute(mutator.next());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "fuzz: %ld runs in %.2f s (seed %llu), no failure\n", run, seconds,
                 static_cast<unsigned long long>(options.seed));
    return 0;
}
