// The terminal window under load: the log's append through AddLogLine, paint, re-wrap and memory, the ticks of a
// 10 MB flood, and a 10 MB flood from comline-sim.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include "Application.h"
#include "BenchmarkWait.h"
#include "Com.h"
#include "LogView.h"
#include "MainUnit.h"
#include "ProcessUsage.h"
#include "QtAccess.h"
#include "RandomBytes.h"
#include "Sequence.h"
#include "SimDevice.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

double ResidentMegabytes()
{
    return static_cast<double>(ResidentBytes()) / (1024 * 1024);
}

double ThreadCpuMilliseconds()
{
    return ThreadCpuSeconds() * 1e3;
}

// A fresh window, as the program makes it; the link's OnReceive is its
// ComReceive, so calling it is what a delivery does.
void MakeWindow()
{
    delete ComLink;
    delete MainForm;
    MainForm = new TMainForm(nullptr);
    MainForm->AfterConstruction();
    MainForm->Show();
    QApplication::processEvents();
}

LogView& Log()
{
    return *static_cast<LogView*>(WidgetOf(*MainForm->MainRich));
}

double PaintMilliseconds()
{
    QImage image(Log().size(), QImage::Format_RGB32);
    const auto start = Clock::now();
    Log().render(&image);
    return Milliseconds(Clock::now() - start);
}

void MillionLines()
{
    MakeWindow();
    const ByteString line(64, 'x');
    const int lines = 1000000;
    const int sample = 10000;
    const double before = ResidentMegabytes();
    double firstMs = 0;
    double lastMs = 0;
    for (int done = 0; done < lines; done += sample) {
        const auto start = Clock::now();
        for (int i = 0; i < sample; ++i)
            ComLink->OnReceive(line);
        const double ms = Milliseconds(Clock::now() - start);
        if (done == 0)
            firstMs = ms;
        lastMs = ms;
    }
    QApplication::processEvents();
    const double grown = ResidentMegabytes() - before;
    const double budget = (1.5 * 64.0 * lines + 32.0 * lines) / (1024 * 1024);
    std::printf("1,000,000 lines of 64 bytes through AddLogLine: first 10,000 %.3f us a line, last 10,000 %.3f us "
                "a line (last/first %.2f); memory grew %.1f MB (budget 1.5x text + 32 B a line: %.1f MB)\n",
                firstMs * 1000 / sample, lastMs * 1000 / sample, lastMs / firstMs, grown, budget);

    PaintMilliseconds();
    std::printf("painting a screenful with 1,000,000 lines: %.2f ms\n", PaintMilliseconds());
    const auto start = Clock::now();
    MainForm->SetClientWidth(MainForm->ClientWidth() - 300);
    QApplication::processEvents();
    std::printf("re-wrapping 1,000,000 lines after a resize (and painting): %.2f ms\n", Milliseconds(Clock::now() - start));
}

void TenMegabyteText()
{
    MakeWindow();
    ByteString binary = RandomBytes(10 * 1000 * 1000, 5);
    const double before = ResidentMegabytes();
    const auto start = Clock::now();
    ComLink->OnReceive(binary);
    QApplication::processEvents();
    const double paint = PaintMilliseconds();
    const double total = Milliseconds(Clock::now() - start);
    binary = ByteString();
    const double held = ResidentMegabytes() - before;
    const auto shown = static_cast<double>(Log().Document().TextLength()) / (1024 * 1024);
    std::printf("one delivered text of 10 MB binary (%.1f MB shown): appended, scrolled and painted in %.1f ms "
                "(paint %.2f ms); memory held afterwards %.1f MB = %.2fx the shown text\n",
                shown, total, paint, held, held / shown);
}

// The ticks of a 10 MB flood of binary, twice, as a fresh program meets them:
// the reads go into the accumulator a tick's worth at a time (256 KB, what a
// link taking 10 MB/s reads in a 25 ms tick), and one tick delivers it all.
// Shown: the longest tick that only appended (the accumulator's growth), the
// delivery tick (rendering and the log's append), and what the event loop does
// after it (the log's layout and paint).
void FloodTicks()
{
    const std::size_t size = 10 * 1000 * 1000;
    const std::size_t perTick = 256 * 1024;
    const std::size_t perRead = 255;
    const ByteString binary = RandomBytes(size, 9);
    MakeWindow();
    for (const char* flood : {"first", "second"}) {
        double longestAppend = 0;
        double longestAppendCpu = 0;
        for (std::size_t tick = 0; tick < size; tick += perTick) {
            const auto start = Clock::now();
            const double startCpu = ThreadCpuMilliseconds();
            for (std::size_t at = tick; at < std::min(size, tick + perTick); at += perRead)
                ComLink->AppendReceived(binary.data() + at, std::min(perRead, size - at));
            longestAppend = std::max(longestAppend, Milliseconds(Clock::now() - start));
            longestAppendCpu = std::max(longestAppendCpu, ThreadCpuMilliseconds() - startCpu);
        }
        const auto start = Clock::now();
        const double startCpu = ThreadCpuMilliseconds();
        ComLink->DeliverReceived();
        const auto delivered = Clock::now();
        const double deliveredCpu = ThreadCpuMilliseconds();
        QApplication::processEvents();
        const double after = Milliseconds(Clock::now() - delivered);
        std::printf("%s 10 MB flood: longest appending tick %.2f ms (CPU %.2f ms); delivery tick %.2f ms (CPU %.2f "
                    "ms); layout and paint after it %.2f ms\n",
                    flood, longestAppend, longestAppendCpu, Milliseconds(delivered - start), deliveredCpu - startCpu,
                    after);
    }
}

// The flood is random binary, so every line of the log is in hex: three
// characters a byte, decoded back into the bytes received.
ByteString ReceivedBytes()
{
    const LogText& lines = Log().Document().Lines();
    ByteString bytes;
    for (std::size_t i = 0; i < lines.Count(); ++i) {
        const std::string_view line = lines.Line(i);
        for (std::size_t at = 0; at + 1 < line.size(); at += 3)
            bytes.push_back(static_cast<char>(std::stoi(std::string(line.substr(at, 2)), nullptr, 16)));
    }
    return bytes;
}

// Three characters a byte and one break between lines, counted without
// walking the log, so that waiting for the flood costs the window nothing.
std::size_t ReceivedCount()
{
    const LogText& lines = Log().Document().Lines();
    const std::uint64_t breaks = lines.Count() > 0 ? lines.Count() - 1 : 0;
    return static_cast<std::size_t>((lines.TextLength() - breaks) / 3);
}

// The window answers events only between handlers; a timer that should fire
// every 5 ms shows the longest time it did not.
void Flood()
{
    const std::size_t size = 10 * 1000 * 1000;
    SimDevice device{5};
    MakeWindow();
    ComLink->Open(5);
    ComLink->SetBaudRate(256000);
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, sinceTick.restart());
    });
    const double cpuStart = ProcessCpuSeconds();
    ComLink->SendLine("DUMP " + std::to_string(size));
    sinceTick.start();
    probe.start(5);
    PumpEventsUntilOrStop([&] { return ReceivedCount() >= size; }, std::chrono::minutes(3),
                          "a flood of " + std::to_string(size) + " bytes from comline-sim in the log");
    // The probe's next tick measures the gap that held the last delivery.
    PumpEventsFor(std::chrono::milliseconds(100));
    probe.stop();
    const double cpu = ProcessCpuSeconds() - cpuStart;
    ByteString expected(size, '\0');
    sim::FillDumpSequence(0, reinterpret_cast<unsigned char*>(expected.data()), size);
    const ByteString received = ReceivedBytes();
    std::size_t longest = 0;
    for (std::size_t i = 0; i < Log().Document().Lines().Count(); ++i)
        longest = std::max(longest, Log().Document().Lines().LineLength(i) / 3);
    std::printf("10 MB flood from comline-sim: longest time the window did not answer %lld ms; %.4f CPU s per MB "
                "in the terminal's process; %zu deliveries, the largest %zu bytes; %s\n",
                static_cast<long long>(longestStall), cpu / (static_cast<double>(size) / 1e6),
                Log().Document().Lines().Count(), longest,
                received == expected ? "every byte present in the log" : "LOG DIFFERS FROM WHAT WAS SENT");
    ComLink->Close();
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application->Initialize();
    const std::string only = argc > 1 ? argv[1] : "";
    try {
        if (only.empty() || only == "lines")
            MillionLines();
        if (only.empty() || only == "long-line")
            TenMegabyteText();
        if (only.empty() || only == "flood")
            Flood();
        if (only.empty() || only == "ticks")
            FloodTicks();
    } catch (const WaitRanOut& stopped) {
        std::fprintf(stderr, "window_bench: %s\n", stopped.what());
        return 1;
    }
    return 0;
}
