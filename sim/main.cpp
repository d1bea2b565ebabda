// comline-sim: a simulated device on a pseudo-terminal, published in comline's port map as COM<n>.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "DeviceLoop.h"
#include "FileDescriptor.h"
#include "PortEntry.h"
#include "PseudoTerminal.h"

namespace {

// Turns the arguments into Options, sets up one simulated device and runs its loop. main returns 2
// with the usage text for bad arguments, 1 when Simulate throws and 0 when the loop returns. The
// signal handler and the loop share the stopRequested flag, so a stop leaves Simulate by the
// normal way out and its locals clean up after themselves.
constexpr int DefaultPort = 5;
constexpr const char* Usage = "usage: comline-sim [--port N] [--log FILE] [--stdin-quit]\n"
                              "  --port N      publish the device as COM<N>, 1..255 (default 5)\n"
                              "  --log FILE    append every byte received from the terminal to FILE\n"
                              "  --stdin-quit  stop when standard input ends, as on SIGINT or SIGTERM\n";

struct Options {
    int port = DefaultPort;
    std::string logPath;
    bool stdinQuit = false;
};

std::optional<int> ParsePort(std::string_view text)
{
    // Three digits at most keep std::stoi from overflowing. Signs and spaces are refused; "007"
    // gives 7.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const int port = std::stoi(std::string(text));
    if (port < 1 || port > 255)
        return std::nullopt;
    return port;
}

std::optional<Options> ParseArguments(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // An option that comes last without its value falls through to the rejection below.
        const bool hasValue = i + 1 < argc;
        if (argument == "--stdin-quit") {
            options.stdinQuit = true;
        } else if (argument == "--port" && hasValue) {
            const auto port = ParsePort(argv[++i]);
            if (!port)
                return std::nullopt;
            options.port = *port;
        } else if (argument == "--log" && hasValue) {
            options.logPath = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    return options;
}

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int)
{
    stopRequested = 1;
}

// The stop signals stay blocked except while the loop waits, so that one arriving between a check of the flag and
// the wait cannot be missed. Returns the mask for the wait. SIGHUP counts too: a closed console must not leave the
// port map entry behind.
sigset_t CatchStopSignals()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    struct sigaction action{};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&stopSignals, signal);
        sigaction(signal, &action, nullptr);
    }
    // waitMask receives the mask from before the block. The stop signals are then taken out of it,
    // in case the process was started with them blocked; they could not interrupt the wait
    // otherwise.
    sigset_t waitMask;
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigdelset(&waitMask, signal);
    return waitMask;
}

sim::FileDescriptor OpenLog(const std::string& path)
{
    // An empty path means no log: the default descriptor holds -1.
    if (path.empty())
        return {};
    sim::FileDescriptor log(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (!log.IsOpen())
        throw std::system_error(errno, std::generic_category(), "open " + path);
    return log;
}

void Simulate(const Options& options)
{
    // Must come before the entry is published: under the default action a signal would end the
    // process without running the PortEntry destructor.
    const sigset_t waitMask = CatchStopSignals();
    const sim::FileDescriptor log = OpenLog(options.logPath);
    sim::PseudoTerminal line;
    line.MakeRaw();
    // Declared after the pseudo-terminal and so destroyed before it: the link goes while its
    // device still exists.
    const sim::PortEntry entry(sim::PortDirectory(), options.port, line.SlavePath());
    std::printf("comline-sim: %s -> %s\n", entry.Name().c_str(), line.SlavePath().c_str());
    // Output to a pipe is buffered in full, so without the flush a reader waiting for this line
    // would not see it while the loop runs.
    std::fflush(stdout);
    sim::DeviceLoop loop({line.Master(), log.Get(), options.stdinQuit});
    loop.Run(stopRequested, waitMask);
}

} // namespace

int main(int argc, char** argv)
{
    const auto options = ParseArguments(argc, argv);
    if (!options) {
        std::fputs(Usage, stderr);
        return 2;
    }
    try {
        // Catching here also makes sure the stack unwinds; after an uncaught exception the
        // destructors may not run.
        Simulate(*options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "comline-sim: %s\n", error.what());
        return 1;
    }
    return 0;
}
