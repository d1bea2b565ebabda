// Close and Open again and again while the device never stops sending: every byte the serial layer
// took off the line reaches Received, in order, and the rest waits at the device for the next open.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "Com.h"
#include "FaultInjection.h"
#include "PtyDevice.h"
#include "QtPump.h"
#include "Receiver.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

char StreamByte(std::size_t position)
{
    return static_cast<char>(position * 7 + position / 251);
}

ByteString Stream(std::size_t size)
{
    ByteString bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = StreamByte(i);
    return bytes;
}

// Writes the stream to the device's end a thousand bytes a millisecond, as the pty takes them,
// until stopped. It catches up with a late wake-up, but not with a long hold-up by a full pty.
class PacedWriter {
public:
    explicit PacedWriter(int master) : master_(master), thread_([this] { Run(); }) {}
    ~PacedWriter() { Stop(); }
    PacedWriter(const PacedWriter&) = delete;
    PacedWriter& operator=(const PacedWriter&) = delete;

    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    std::size_t Sent() const { return sent_; }
    double BytesPerSecond() const { return static_cast<double>(sent_) / std::chrono::duration<double>(took_).count(); }

private:
    static constexpr std::size_t ChunkSize = 1000;

    void Run()
    {
        const auto start = Clock::now();
        auto next = start;
        char chunk[ChunkSize];
        while (!stop_) {
            for (std::size_t i = 0; i < ChunkSize; ++i)
                chunk[i] = StreamByte(sent_ + i);
            WriteChunk(chunk);
            next += 1ms;
            next = std::max(next, Clock::now() - 10ms);
            std::this_thread::sleep_until(next);
        }
        took_ = Clock::now() - start;
    }

    void WriteChunk(const char* chunk)
    {
        std::size_t done = 0;
        while (done < ChunkSize && !stop_) {
            const ssize_t n = write(master_, chunk + done, ChunkSize - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                sent_ += static_cast<std::size_t>(n);
            } else {
                pollfd writable{master_, POLLOUT, 0};
                poll(&writable, 1, 10);
            }
        }
    }

    const int master_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> sent_{0};
    Clock::duration took_{};
    std::thread thread_;
};

class CloseUnderTraffic : public testing::Test {
protected:
    void SetUp() override
    {
        InjectFaults(counted);
        com.LineMode = false;
        com.OnReceive = TReceiveEvent(&receiver, &Receiver::Receive);
    }
    void TearDown() override { StopInjectingFaults(); }

    Faults counted;
    PtyDevice device{5};
    TCom com;
    Receiver receiver;
};

TEST_F(CloseUnderTraffic, EveryByteTakenOffTheLineReachesReceived)
{
    constexpr int Cycles = 100;
    // The device starts once the line is raw (a new pty's line would edit the stream), and the
    // line stays raw across Close and Open.
    ASSERT_TRUE(com.Open(5));
    PacedWriter writer(device.MasterFd());
    std::mt19937 random(13);
    for (int cycle = 1;; ++cycle) {
        PumpFor(std::chrono::milliseconds(5 + random() % 30));
        com.Close();
        if (cycle == Cycles)
            break;
        ASSERT_TRUE(com.Open(5));
    }
    writer.Stop();
    const ByteString reached = receiver.Joined() + ByteString(com.Received.View());
    const std::size_t taken = counted.portBytesRead;
    std::printf("%d Close/Open cycles at %.0f bytes/s: %zu bytes sent, %zu taken off the line, %zu reached "
                "Received\n",
                Cycles, writer.BytesPerSecond(), writer.Sent(), taken, reached.size());
    EXPECT_EQ(reached.size(), taken);
    const ByteString expected = Stream(reached.size());
    std::size_t first = 0;
    while (first < reached.size() && reached[first] == expected[first])
        ++first;
    EXPECT_EQ(first, reached.size()) << "what reached Received differs from the stream from this byte on";
}

}  // namespace
