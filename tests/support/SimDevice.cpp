// The simulated device, comline-sim, run as a child process.
#include "SimDevice.h"

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "WaitUntil.h"

extern char** environ;

SimDevice::SimDevice(int port, const std::string& logFile)
{
    char pattern[] = "/tmp/comline-sim-ports-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    directory_ = pattern;
    // Set before the spawn, because the child gets its environment through environ and finds the
    // directory there.
    setenv("COMLINE_PORTS", directory_.c_str(), 1);
    std::vector<std::string> arguments{COMLINE_SIM_PATH, "--port", std::to_string(port)};
    if (!logFile.empty())
        arguments.insert(arguments.end(), {"--log", logFile});
    // These pointers lead into the strings of arguments, so they are taken only once that vector
    // has stopped growing; the closing null ends the list for posix_spawn.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start comline-sim");
    const auto link = std::filesystem::path(directory_) / ("COM" + std::to_string(port));
    // is_symlink looks at the link itself, so the wait ends when the name appears, whatever it
    // points to.
    if (!WaitUntil([&] { return std::filesystem::is_symlink(link); }, std::chrono::seconds(10)))
        throw std::runtime_error("comline-sim did not publish its port");
}

SimDevice::~SimDevice()
{
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

bool SimDevice::Stop()
{
    if (pid_ < 0)
        return true;
    kill(pid_, SIGTERM);
    // A device that does not end in time is killed, so that no caller waits for ever and nothing is left running.
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the child still runs; any other result ends the wait,
    // and a child that has ended is reaped by the same call.
    if (!WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) != 0; }, std::chrono::seconds(10))) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    // Makes a later Stop, such as the destructor's, return at once instead of signalling a process
    // id that may belong to another process by then.
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
