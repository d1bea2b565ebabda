// Cost of delivering a large accumulator line by line and as one chunk, and of rendering binary texts.
#include <chrono>

#include <benchmark/benchmark.h>

#include "Com.h"
#include "RandomBytes.h"
#include "TrafficRendering.h"

namespace {

// An accumulator of the given size with a carriage return every 16 bytes,
// filled in reads of 255 bytes as the port delivers them.
void FillLines(TCom& com, std::size_t size)
{
    ByteString read(255, 'x');
    std::size_t filled = 0;
    while (filled < size) {
        std::size_t count = std::min(read.size(), size - filled);
        for (std::size_t i = 0; i < count; ++i)
            read[i] = (filled + i) % 16 == 15 ? '\r' : 'x';
        com.AppendReceived(read.data(), count);
        filled += count;
    }
}

class LineCounter {
public:
    std::size_t lines = 0;
    void Receive(const ByteString& text) { lines += 1 + text.empty(); }
};

void LineModeDelivery(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    double nanoseconds = 0;
    LineCounter counter;
    for (auto _ : state) {
        TCom com;
        com.OnReceive = TReceiveEvent(&counter, &LineCounter::Receive);
        FillLines(com, size);
        auto start = std::chrono::steady_clock::now();
        com.DeliverReceived();
        auto elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        nanoseconds += std::chrono::duration<double, std::nano>(elapsed).count();
    }
    benchmark::DoNotOptimize(counter.lines);
    state.counters["ns_per_byte"] = nanoseconds / (static_cast<double>(size) * state.iterations());
}
BENCHMARK(LineModeDelivery)->Arg(16 << 10)->Arg(1 << 20)->Arg(16 << 20)->UseManualTime()->Unit(benchmark::kMillisecond);

class ChunkReader {
public:
    std::size_t bytes = 0;
    void Receive(const ByteString& text) { bytes += text.size() + static_cast<unsigned char>(text.back()); }
};

// A device's 10 MB handed over in one chunk, as the window's link does; the
// handler looks at the text without keeping it. A fixed number of rounds:
// the delivery itself may take next to no time, and filling does not count.
void ChunkModeDelivery(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    ChunkReader reader;
    TCom com;
    com.LineMode = false;
    com.OnReceive = TReceiveEvent(&reader, &ChunkReader::Receive);
    for (auto _ : state) {
        FillLines(com, size);
        auto start = std::chrono::steady_clock::now();
        com.DeliverReceived();
        auto elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
    benchmark::DoNotOptimize(reader.bytes);
}
BENCHMARK(ChunkModeDelivery)->Arg(10 << 20)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// A read's worth of binary, and a device's 10 MB that arrives as one text.
void DisplayBinaryChunk(benchmark::State& state)
{
    const ByteString chunk = RandomBytes(static_cast<std::size_t>(state.range(0)), 7);
    for (auto _ : state) {
        ByteString shown;
        DisplayText(chunk, shown);
        benchmark::DoNotOptimize(shown.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * chunk.size()));
}
BENCHMARK(DisplayBinaryChunk)->Arg(255)->Arg(10 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
