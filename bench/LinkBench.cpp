// The link against a pseudo-terminal: flood throughput and CPU, and latency of single bursts.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "Com.h"
#include "PtyDevice.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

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

template <typename Condition>
void PumpUntil(Condition condition)
{
    while (!condition())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// The device writes as fast as the pty takes it; the figures include the
// device's own writing, which runs in this process too.
void Flood(std::size_t size)
{
    PtyDevice device{5};
    TCom com;
    Counter counter;
    com.LineMode = false;
    com.OnReceive = TReceiveEvent(&counter, &Counter::Receive);
    com.Open(5);
    const ByteString data(size, '\x55');
    const double cpuStart = CpuSeconds();
    const auto start = Clock::now();
    std::thread writer([&] { device.Write(data); });
    PumpUntil([&] { return counter.bytes >= size; });
    writer.join();
    const double seconds = std::chrono::duration<double>(counter.last - start).count();
    const double megabytes = static_cast<double>(size) / 1e6;
    std::printf("flood %zu bytes: %.2f MB/s, %.4f CPU s per MB (link, layer and device together)\n", size,
                megabytes / seconds, (CpuSeconds() - cpuStart) / megabytes);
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
        PumpUntil([&] { return counter.bytes > before; });
        latencies.push_back(std::chrono::duration<double, std::milli>(counter.last - sent).count());
        const auto pause = Clock::now() + 60ms;
        PumpUntil([&] { return Clock::now() > pause; });
    }
    std::sort(latencies.begin(), latencies.end());
    auto percentile = [&](double p) { return latencies[static_cast<std::size_t>(p * (latencies.size() - 1))]; };
    std::printf("burst latency (last byte to delivery, %d bursts): p50 %.1f ms, p99 %.1f ms, max %.1f ms "
                "(design floor: 5 ms + up to two 25 ms ticks)\n",
                bursts, percentile(0.5), percentile(0.99), latencies.back());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Flood(10 * 1000 * 1000);
    BurstLatency(200);
}
