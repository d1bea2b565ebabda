// The real comline-sim on a real pseudo-terminal, driven the way the terminal drives it: through the port map link.
#include <cerrno>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "Checksum.h"
#include "Sequence.h"
#include "WaitUntil.h"

// Runs the built simulator as a child process with a port map directory of its own and talks to it
// through the published link. Simulator owns the process and its pipes, Port opens the link as a
// terminal would, and the read and write helpers poll against a deadline, so a silent device fails
// a test instead of hanging it. Tests that open the port read the simulator's first line
// beforehand, because it is printed after the link is in place.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;

// Generous: the machine is shared with parallel builds.
constexpr auto Patience = 30s;

// Never negative, because poll takes a negative timeout as a wait without end. Less than a
// millisecond left counts as 0.
int MillisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Reads until `count` bytes have come or the deadline has passed; returns what came.
std::string ReadExactly(int fd, std::size_t count, Clock::time_point deadline = Clock::now() + Patience)
{
    std::string bytes;
    while (bytes.size() < count) {
        pollfd pfd{fd, POLLIN, 0};
        // A timeout gives 0 and an error -1; both end the loop, and the caller sees a short
        // result.
        if (poll(&pfd, 1, MillisecondsUntil(deadline)) <= 0)
            break;
        char buffer[65536];
        // Asks for no more than is still missing, so that later bytes stay in the line for the
        // next call.
        const ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - bytes.size()));
        // EAGAIN and EINTR just send the loop round again; end of file or another error ends it
        // with what has come so far.
        if (n > 0)
            bytes.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }
    return bytes;
}

// Reads whatever comes until `done` accepts what has come so far, or the deadline passes; returns what came.
std::string ReadUntil(int fd, const std::function<bool(const std::string&)>& done)
{
    const auto deadline = Clock::now() + Patience;
    std::string bytes;
    // The test sees everything received so far, not just the last read, so it can match text that
    // arrived in parts.
    while (!done(bytes)) {
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, MillisecondsUntil(deadline)) <= 0)
            break;
        char buffer[65536];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }
    return bytes;
}

// May return more than one line, since a read takes whatever is there, or less than one if the
// other end closes or the deadline passes.
std::string ReadLine(int fd)
{
    return ReadUntil(fd, [](const std::string& bytes) { return bytes.find('\n') != std::string::npos; });
}

// True if every byte went out before the deadline; never blocks, so a device that stops reading fails the test
// instead of hanging it.
bool WriteAll(int fd, std::string_view bytes, Clock::time_point deadline = Clock::now() + Patience)
{
    while (!bytes.empty()) {
        pollfd pfd{fd, POLLOUT, 0};
        if (poll(&pfd, 1, MillisecondsUntil(deadline)) <= 0)
            return false;
        // A non-blocking write may take just part of the bytes; the rest goes out in later rounds.
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n > 0)
            bytes.remove_prefix(static_cast<std::size_t>(n));
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
    }
    return true;
}

// The terminal's end of the line: the device behind a port map link, opened raw and non-blocking.
class Port {
public:
    // O_NOCTTY keeps the device from becoming the controlling terminal of the test process. A
    // failed open leaves -1, which IsOpen reports.
    explicit Port(const fs::path& link)
        : fd_(open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
    {
        termios settings{};
        if (fd_ >= 0 && tcgetattr(fd_, &settings) == 0) {
            cfmakeraw(&settings);
            tcsetattr(fd_, TCSANOW, &settings);
        }
    }
    ~Port()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    // A copy would close the same descriptor a second time.
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    bool Send(std::string_view bytes) { return WriteAll(fd_, bytes); }
    std::string Receive(std::size_t count) { return ReadExactly(fd_, count); }
    std::string ReceiveUntil(const std::function<bool(const std::string&)>& done) { return ReadUntil(fd_, done); }
    int Fd() const { return fd_; }

private:
    int fd_;
};

// This process's environment with the port map in `ports`, or with none of the variables that say where a port map
// is when `ports` is empty.
std::vector<std::string> EnvironmentWithPortMap(const fs::path& ports)
{
    std::vector<std::string> environment;
    if (!ports.empty())
        environment.push_back("COMLINE_PORTS=" + ports.string());
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view name = std::string_view(*variable).substr(0, std::strcspn(*variable, "="));
        // The inherited values are dropped even when a port map is given, so that the settings of
        // whoever runs the tests cannot reach the simulator. Whole names are compared, so a
        // variable whose name merely begins with HOME stays.
        if (name != "COMLINE_PORTS" && name != "XDG_CONFIG_HOME" && name != "HOME")
            environment.push_back(*variable);
    }
    return environment;
}

// One comline-sim process, its standard streams on pipes, with the port map in a directory of the test's own, or
// none when the directory is empty. Its standard input can come from a file instead, such as /dev/zero, which
// never ends.
class Simulator {
public:
    Simulator(const fs::path& ports, const std::vector<std::string>& arguments, const char* stdinPath = nullptr)
    {
        int in[2], out[2], err[2];
        // All pipe ends close on exec, while the copies made by dup2 stay open, so the child keeps
        // just its standard streams. If it inherited the write end of its own standard input, that
        // input would never end.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            return;
        const int stdinSource = stdinPath ? open(stdinPath, O_RDONLY | O_CLOEXEC) : in[0];
        if (stdinSource < 0)
            return;
        std::vector<std::string> strings = {COMLINE_SIM_PATH};
        strings.insert(strings.end(), arguments.begin(), arguments.end());
        std::vector<std::string> environment = EnvironmentWithPortMap(ports);
        // Built before the fork, so that the child does nothing but system calls before execve.
        // The pointers borrow from strings and environment, which must stay alive and unchanged
        // until then.
        std::vector<char*> argv = Pointers(strings), envp = Pointers(environment);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(stdinSource, STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            execve(argv[0], argv.data(), envp.data());
            // Reached only when execve fails. _exit skips the exit handlers and the buffered
            // output that the child copied from the test process.
            _exit(127);
        }
        // The parent gives up the child's ends. If it kept the write ends of the output pipes,
        // reading them would never reach end of file after the child has gone.
        close(in[0]);
        if (stdinSource != in[0])
            close(stdinSource);
        close(out[1]);
        close(err[1]);
        stdinWriter_ = in[1];
        stdoutReader_ = out[0];
        stderrReader_ = err[0];
    }

    ~Simulator()
    {
        // Still running, for instance after a failed assertion: kill it and reap it, so that
        // neither a process nor a zombie outlives the test. Once the status has been collected the
        // pid may belong to another process and must not be signalled.
        if (pid_ > 0 && !exitStatus_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (const int fd : {stdinWriter_, stdoutReader_, stderrReader_})
            if (fd >= 0)
                close(fd);
    }

    // The first line the simulator printed, without its line end.
    std::string FirstLine()
    {
        const std::string line = ReadLine(stdoutReader_);
        return line.substr(0, line.find('\n'));
    }

    std::string ErrorOutput() { return ReadLine(stderrReader_); }

    void CloseStdin()
    {
        close(stdinWriter_);
        // Keeps the destructor from closing the number again, when it may already stand for
        // another descriptor.
        stdinWriter_ = -1;
    }

    // The exit status once the process has ended, or -1 if it has not within the patience allowed.
    int Wait()
    {
        WaitUntil([&] {
            int status = 0;
            // A child can be reaped once, so the status is stored and waitpid is not called again;
            // a second Wait returns the same value.
            if (!exitStatus_ && waitpid(pid_, &status, WNOHANG) == pid_)
                exitStatus_ = status;
            return exitStatus_.has_value();
        }, Patience);
        return exitStatus_.value_or(-1);
    }

    // SIGTERM lets the simulator remove its link on the way out, unlike the SIGKILL in the
    // destructor.
    int Terminate()
    {
        kill(pid_, SIGTERM);
        return Wait();
    }

private:
    // The pointers lead into the given strings, so the vector must not change while they are in
    // use. execve needs the null pointer at the end.
    static std::vector<char*> Pointers(std::vector<std::string>& strings)
    {
        std::vector<char*> pointers;
        for (std::string& s : strings)
            pointers.push_back(s.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    pid_t pid_ = -1;
    // The raw status from waitpid, to be read with the W macros; empty until the child has been
    // reaped.
    std::optional<int> exitStatus_;
    int stdinWriter_ = -1;
    int stdoutReader_ = -1;
    int stderrReader_ = -1;
};

// Takes the value of Wait. The -1 for a process that has not ended is ruled out first, because the
// macros are meant for a real status; death by a signal does not count as clean either.
bool IsCleanExit(int status)
{
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Returns an empty string when all bytes match, otherwise a position, which is easier to read in a
// failure than a million binary bytes. A dump cut short would match too, so callers check the size
// first.
std::string FirstMismatchWithDump(const std::string& bytes)
{
    std::string expected(bytes.size(), '\0');
    sim::FillDumpSequence(0, reinterpret_cast<unsigned char*>(expected.data()), expected.size());
    const auto mismatch = std::mismatch(bytes.begin(), bytes.end(), expected.begin());
    if (mismatch.first == bytes.end())
        return "";
    return "first wrong byte at " + std::to_string(mismatch.first - bytes.begin());
}

// Gives each test a fresh directory, so that tests running at the same time do not compete for one
// lock and one link.
class EndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "comline-sim-test-XXXXXX").string();
        // mkdtemp writes the real name over the X characters, so pattern holds the path of the new
        // directory afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        // Named but not created: the simulator has to make it.
        ports_ = directory_ / "ports";
    }

    void TearDown() override
    {
        std::error_code error;
        // The test's own objects are gone by now, its simulators included, so nothing is still
        // using the directory.
        fs::remove_all(directory_, error);
    }

    fs::path directory_;
    fs::path ports_;
};

TEST_F(EndToEnd, AnswersDumpsEveryByteAndSurvivesTheTerminalReopening)
{
    Simulator simulator(ports_, {});
    const std::string announced = simulator.FirstLine();
    const fs::path link = ports_ / "COM5";
    ASSERT_TRUE(fs::is_symlink(link)) << announced;
    EXPECT_EQ(announced, "comline-sim: COM5 -> " + fs::read_symlink(link).string());
    {
        Port port(link);
        ASSERT_TRUE(port.IsOpen());
        ASSERT_TRUE(port.Send("AT\r"));
        EXPECT_EQ(port.Receive(4), "OK\r\n");
        ASSERT_TRUE(port.Send("DUMP 1000000\r"));
        const std::string dump = port.Receive(1'000'000);
        ASSERT_EQ(dump.size(), 1'000'000u);
        EXPECT_EQ(FirstMismatchWithDump(dump), "");
    }
    {
        // The second opening checks that the first close was no hang-up for the device, which
        // keeps a slave descriptor of its own open.
        Port port(link);
        ASSERT_TRUE(port.IsOpen());
        ASSERT_TRUE(port.Send("AT\r"));
        EXPECT_EQ(port.Receive(4), "OK\r\n");
    }
    EXPECT_TRUE(IsCleanExit(simulator.Terminate()));
    // symlink_status looks at the link itself. Following it would report a dangling link left
    // behind as absent and hide the failure.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST_F(EndToEnd, PublishesAnotherPortNumber)
{
    Simulator simulator(ports_, {"--port", "7"});
    // A search backwards from position 0 can match at the start alone, so this tests a prefix; the
    // rest of the device path varies.
    EXPECT_EQ(simulator.FirstLine().rfind("comline-sim: COM7 -> /dev/", 0), 0u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(ports_ / "COM5")));
    {
        Port port(ports_ / "COM7");
        ASSERT_TRUE(port.IsOpen());
        ASSERT_TRUE(port.Send("at\r"));
        EXPECT_EQ(port.Receive(4), "OK\r\n");
    }
    EXPECT_TRUE(IsCleanExit(simulator.Terminate()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(ports_ / "COM7")));
}

// The terminal may type while a long reply is coming; if the device stopped reading while it wrote, both ends
// would wait on full buffers for ever.
TEST_F(EndToEnd, KeepsReadingWhileItWritesAndAnswersInOrder)
{
    Simulator simulator(ports_, {});
    simulator.FirstLine();
    Port port(ports_ / "COM5");
    ASSERT_TRUE(port.IsOpen());
    constexpr std::size_t DumpSize = 3'000'000, Commands = 20'000;
    std::string typed = "DUMP " + std::to_string(DumpSize) + "\r";
    for (std::size_t i = 0; i < Commands; ++i)
        typed += "AT\r";
    // Nothing is read during this call, so the device must take all 60013 typed bytes while its
    // own output is held up.
    ASSERT_TRUE(port.Send(typed));
    const std::string dump = port.Receive(DumpSize);
    ASSERT_EQ(dump.size(), DumpSize);
    EXPECT_EQ(FirstMismatchWithDump(dump), "");
    std::string oks;
    for (std::size_t i = 0; i < Commands; ++i)
        oks += "OK\r\n";
    // The 80000 bytes of replies must follow the dump directly, which shows that no command
    // overtook it or was lost.
    EXPECT_EQ(port.Receive(oks.size()), oks);
    EXPECT_TRUE(IsCleanExit(simulator.Terminate()));
}

TEST_F(EndToEnd, FloodEndsWithALineThatChecksEveryByte)
{
    Simulator simulator(ports_, {});
    simulator.FirstLine();
    Port port(ports_ / "COM5");
    ASSERT_TRUE(port.Send("FLOOD 0.2\r"));
    // The end line can arrive in parts, so finding its beginning is not enough; its line end must
    // have come too.
    const std::string received = port.ReceiveUntil([](const std::string& bytes) {
        const auto end = bytes.find("FLOOD END ");
        return end != std::string::npos && bytes.find("\r\n", end) != std::string::npos;
    });
    const auto end = received.find("FLOOD END ");
    ASSERT_NE(end, std::string::npos);
    const std::string lines = received.substr(0, end);
    const std::string endLine = received.substr(end);
    // Without this, a flood that sent no lines would pass with zero counts.
    ASSERT_FALSE(lines.empty());
    const std::size_t count = static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n'));
    char expected[80];
    // All three figures are worked out again from the received text alone, so a lost, added or
    // changed byte shows up against the device's own totals.
    std::snprintf(expected, sizeof expected, "FLOOD END %zu %zu %08x\r\n", count, lines.size(), sim::Fnv1a32(lines));
    EXPECT_EQ(endLine, expected);
    EXPECT_TRUE(IsCleanExit(simulator.Terminate()));
}

TEST_F(EndToEnd, LogsEveryByteReceived)
{
    const fs::path log = directory_ / "received.log";
    Simulator simulator(ports_, {"--log", log.string()});
    simulator.FirstLine();
    Port port(ports_ / "COM5");
    const std::string typed = "AT\rECHO \x01\xff\0z\r\n"s;
    ASSERT_TRUE(port.Send(typed));
    // Four bytes answer AT and four are echoed, the zero byte among them.
    EXPECT_EQ(port.Receive(8), "OK\r\n\x01\xff\0z"s);
    std::ifstream file(log, std::ios::binary);
    // The log is expected to hold the raw input, both kinds of line end included, though these
    // never become part of a command.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), typed);
    EXPECT_TRUE(IsCleanExit(simulator.Terminate()));
}

TEST_F(EndToEnd, RefusesAPortThatAnotherSimulatorHolds)
{
    Simulator first(ports_, {});
    first.FirstLine();
    const fs::path target = fs::read_symlink(ports_ / "COM5");

    Simulator second(ports_, {});
    const int status = second.Wait();
    // Status 1 is what main returns for an exception; bad arguments would give 2.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(second.ErrorOutput().find("COM5 is taken by another running comline-sim"), std::string::npos);

    // The lock is tried before the link is touched, so the refused simulator must have left the
    // holder's link as it was.
    EXPECT_EQ(fs::read_symlink(ports_ / "COM5"), target);
    Port port(ports_ / "COM5");
    ASSERT_TRUE(port.Send("AT\r"));
    EXPECT_EQ(port.Receive(4), "OK\r\n");
    EXPECT_TRUE(IsCleanExit(first.Terminate()));
}

TEST_F(EndToEnd, RefusesToStartWithoutAPortMap)
{
    // The empty path takes all three port map variables out of the child's environment.
    Simulator simulator({}, {});
    const int status = simulator.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(simulator.ErrorOutput().find("no port map"), std::string::npos);
}

TEST_F(EndToEnd, ReplacesAStaleLink)
{
    fs::create_directories(ports_);
    // A dangling link with no lock held, such as a simulator that was killed leaves behind.
    fs::create_symlink(directory_ / "gone", ports_ / "COM5");
    Simulator simulator(ports_, {});
    EXPECT_EQ(simulator.FirstLine().rfind("comline-sim: COM5 -> /dev/", 0), 0u);
    Port port(ports_ / "COM5");
    ASSERT_TRUE(port.Send("AT\r"));
    EXPECT_EQ(port.Receive(4), "OK\r\n");
    EXPECT_TRUE(IsCleanExit(simulator.Terminate()));
}

TEST_F(EndToEnd, LeavesALinkThatNoLongerLeadsToItsDevice)
{
    Simulator simulator(ports_, {});
    simulator.FirstLine();
    const fs::path other = ports_ / "other";
    fs::create_symlink("/dev/null", other);
    // Puts a link to another target under the name in one step, as if something else had taken it
    // over. The destructor then finds a target that is not its device and leaves it.
    fs::rename(other, ports_ / "COM5");
    EXPECT_TRUE(IsCleanExit(simulator.Terminate()));
    EXPECT_EQ(fs::read_symlink(ports_ / "COM5"), "/dev/null");
}

TEST_F(EndToEnd, StopsAtTheEndOfStdinWhenAsked)
{
    Simulator simulator(ports_, {"--stdin-quit"});
    simulator.FirstLine();
    ASSERT_TRUE(fs::is_symlink(ports_ / "COM5"));
    // Closes the one write end, so the simulator reads end of file. No signal is sent, hence Wait
    // and not Terminate.
    simulator.CloseStdin();
    EXPECT_TRUE(IsCleanExit(simulator.Wait()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(ports_ / "COM5")));
}

// Standard input that never ends keeps the loop busy every time round; a stop signal must end it all the same.
TEST_F(EndToEnd, StopsOnSigtermWhileStdinKeepsStreaming)
{
    Simulator simulator(ports_, {"--stdin-quit"}, "/dev/zero");
    simulator.FirstLine();
    ASSERT_TRUE(fs::is_symlink(ports_ / "COM5"));
    // A simulator ended by the default action of SIGTERM would count as killed by a signal and
    // fail this check.
    EXPECT_TRUE(IsCleanExit(simulator.Terminate()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(ports_ / "COM5")));
}

} // namespace
