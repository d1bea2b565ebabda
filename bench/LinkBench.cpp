// The link against a pseudo-terminal: flood throughput and CPU, latency of single bursts, what a Disconnect costs, and
// what an open link costs on a silent line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>

#include "BenchmarkWait.h"
#include "Com.h"
#include "ProcessUsage.h"
#include "PtyDevice.h"
#include "Sequence.h"
#include "SimDevice.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class Collector {
public:
    ByteString bytes;
    void Receive(const ByteString& text) { bytes += text; }
};

class Counter {
public:
    std::size_t bytes = 0;
    Clock::time_point last;
    void Receive(const ByteString& text)
    {
        bytes += text.size();
        last = Clock::now();
    }
};

// comline-sim, a process of its own, sends its DUMP sequence as fast as the
// pty takes it; the CPU figure is this process's: the link and the serial layer.
void Flood(std::size_t size)
{
    SimDevice device{5};
    TCom com;
    Collector collector;
    com.LineMode = false;
    com.OnReceive = TReceiveEvent(&collector, &Collector::Receive);
    com.Open(5);
    com.SetBaudRate(256000);
    const double cpuStart = ProcessCpuSeconds();
    const auto start = Clock::now();
    com.SendLine("DUMP " + std::to_string(size));
    PumpEventsUntilOrStop([&] { return collector.bytes.size() >= size; }, 3min,
                          "a flood of " + std::to_string(size) + " bytes from comline-sim delivered whole");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = ProcessCpuSeconds() - cpuStart;
    ByteString expected(size, '\0');
    sim::FillDumpSequence(0, reinterpret_cast<unsigned char*>(expected.data()), size);
    const double megabytes = static_cast<double>(size) / 1e6;
    // The link takes at most 255 bytes a read.
    const double reads = static_cast<double>(size) / 255;
    std::printf("flood of %zu bytes from comline-sim: all delivered %.2f s after the DUMP (%.2f MB/s, about %.0f "
                "reads a second), %.4f CPU s per MB in the terminal's process, %s\n",
                size, seconds, megabytes / seconds, reads / seconds, cpu / megabytes,
                collector.bytes == expected ? "every byte as sent" : "BYTES DIFFER");
}

// An open link on a line where nothing comes: its ticks and the serial layer's thread, without a window.
void Idle(int seconds)
{
    PtyDevice device{5};
    TCom com;
    com.Open(5);
    const double cpuStart = ProcessCpuSeconds();
    PumpEventsFor(std::chrono::seconds(seconds));
    const double cpu = ProcessCpuSeconds() - cpuStart;
    std::printf("open link on a silent line for %d s: %.3f %% of a core (%.1f us a tick)\n", seconds,
                100 * cpu / seconds, 1e6 * cpu / (seconds * 40.0));
}

void BurstLatency(int bursts)
{
    PtyDevice device{5};
    TCom com;
    Counter counter;
    com.LineMode = false;
    com.OnReceive = TReceiveEvent(&counter, &Counter::Receive);
    com.Open(5);
    std::vector<double> latencies;
    for (int i = 0; i < bursts; ++i) {
        const std::size_t before = counter.bytes;
        const auto sent = Clock::now();
        device.Write("12345");
        PumpEventsUntilOrStop([&] { return counter.bytes > before; }, 10s, "a burst of 5 bytes delivered");
        latencies.push_back(std::chrono::duration<double, std::milli>(counter.last - sent).count());
        // The pause ends with the first event after 60 ms, and the link's ticks are the only events: so each
        // burst is written just after a tick.
        const auto pause = Clock::now() + 60ms;
        PumpEventsUntilOrStop([&] { return Clock::now() > pause; }, 10s, "a tick of the link after a pause");
    }
    std::sort(latencies.begin(), latencies.end());
    auto percentile = [&](double p) { return latencies[static_cast<std::size_t>(p * (latencies.size() - 1))]; };
    std::printf("burst latency (last byte to delivery, %d bursts): p50 %.1f ms, p99 %.1f ms, max %.1f ms "
                "(design floor: 5 ms + up to two 25 ms ticks)\n",
                bursts, percentile(0.5), percentile(0.99), latencies.back());
}

// Close on a line where nothing comes: the last read is given the time to end on its own (the
// time a full read takes at the rate, the interval time-out and a poll interval) before it is cancelled.
void QuietDisconnect(int rate, int closes)
{
    PtyDevice device{5};
    TCom com;
    std::vector<double> took;
    for (int i = 0; i < closes; ++i) {
        com.Open(5);
        com.SetBaudRate(rate);
        // Until the first tick after 60 ms, so that each Close starts just after a tick.
        const auto settled = Clock::now() + 60ms;
        PumpEventsUntilOrStop([&] { return Clock::now() > settled; }, 10s, "a tick of the link after opening");
        const auto start = Clock::now();
        com.Close();
        took.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(took.begin(), took.end());
    std::printf("Disconnect on a quiet line at %d baud (%d closes): median %.1f ms, max %.1f ms\n", rate, closes,
                took[took.size() / 2], took.back());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    try {
        Flood(10 * 1000 * 1000);
        BurstLatency(200);
        QuietDisconnect(9600, 20);
        QuietDisconnect(115200, 20);
        Idle(20);
    } catch (const WaitRanOut& stopped) {
        std::fprintf(stderr, "link_bench: %s\n", stopped.what());
        return 1;
    }
}
