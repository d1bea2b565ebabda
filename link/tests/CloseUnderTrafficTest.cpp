// Close and Open again and again while the device never stops sending. Closing a handle discards
// what the serial layer still had queued, as a Windows driver purges its queue; everything else
// reaches Received, and the next open reads on from where the line stood.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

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

// Writes the stream to the device's end a chunk each period, as the pty takes them, until
// stopped. It catches up with a late wake-up, but not with a long hold-up by a full pty.
class PacedWriter {
public:
    PacedWriter(int master, std::size_t chunkSize, Clock::duration period)
        : master_(master), chunkSize_(chunkSize), period_(period), thread_([this] { Run(); })
    {
    }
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
    void Run()
    {
        const auto start = Clock::now();
        auto next = start;
        ByteString chunk(chunkSize_, '\0');
        while (!stop_) {
            for (std::size_t i = 0; i < chunkSize_; ++i)
                chunk[i] = StreamByte(sent_ + i);
            WriteChunk(chunk);
            next += period_;
            next = std::max(next, Clock::now() - 10ms);
            std::this_thread::sleep_until(next);
        }
        took_ = Clock::now() - start;
    }

    void WriteChunk(const ByteString& chunk)
    {
        std::size_t done = 0;
        while (done < chunk.size() && !stop_) {
            const ssize_t n = write(master_, chunk.data() + done, chunk.size() - done);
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
    const std::size_t chunkSize_;
    const Clock::duration period_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> sent_{0};
    Clock::duration took_{};
    std::thread thread_;
};

class CloseUnderTraffic : public testing::Test {
protected:
    void SetUp() override
    {
        InjectFaults(counted_);
        com_.LineMode = false;
        com_.OnReceive = TReceiveEvent(&receiver_, &Receiver::Receive);
    }
    void TearDown() override { StopInjectingFaults(); }

    std::size_t ReachedSize() const
    {
        std::size_t size = com_.Received.Size();
        for (const ByteString& text : receiver_.texts)
            size += text.size();
        return size;
    }

    Faults counted_;
    PtyDevice device_{5};
    TCom com_;
    Receiver receiver_;
};

// Each open's bytes are exactly what the line carried from the point where the previous handle
// stopped taking (the seam counts what was taken): none altered, reordered or made up, and what
// is missing is only the queue's tail at each close.
TEST_F(CloseUnderTraffic, EachOpenReceivesTheLineFromWhereTheLastHandleStoppedTaking)
{
    constexpr int Cycles = 100;
    // The device starts once the line is raw (a new pty's line would edit the stream), and the
    // line stays raw across Close and Open.
    ASSERT_TRUE(com_.Open(5));
    PacedWriter writer(device_.MasterFd(), 1000, 1ms);
    std::mt19937 random(13);
    // Where the line stood, and how much had reached the link, at each close.
    std::vector<std::size_t> takenAtClose{0};
    std::vector<std::size_t> reachedAtClose{0};
    for (int cycle = 1;; ++cycle) {
        PumpFor(std::chrono::milliseconds(5 + random() % 30));
        com_.Close();
        takenAtClose.push_back(counted_.portBytesRead);
        reachedAtClose.push_back(ReachedSize());
        if (cycle == Cycles)
            break;
        ASSERT_TRUE(com_.Open(5));
    }
    writer.Stop();
    const ByteString reached = receiver_.Joined() + ByteString(com_.Received.View());
    const ByteString line = Stream(takenAtClose.back());
    std::printf("%d Close/Open cycles at %.0f bytes/s: %zu bytes sent, %zu taken off the line, %zu reached "
                "Received, %zu discarded from the queue at closes\n",
                Cycles, writer.BytesPerSecond(), writer.Sent(), takenAtClose.back(), reached.size(),
                takenAtClose.back() - reached.size());
    for (int cycle = 1; cycle <= Cycles; ++cycle) {
        const std::size_t from = reachedAtClose[cycle - 1];
        const std::size_t count = reachedAtClose[cycle] - from;
        const std::size_t lineAt = takenAtClose[cycle - 1];
        ASSERT_LE(count, takenAtClose[cycle] - lineAt) << "open " << cycle << " received more than was taken";
        ASSERT_TRUE(reached.compare(from, count, line, lineAt, count) == 0)
            << "open " << cycle << " received bytes that are not the line's from where the last handle stopped";
    }
}

// A device that sends a byte every 2 ms never pauses for the 5 ms read interval, and takes half a
// second to fill a read. Closed just after a tick has collected a read, the link gives the next one
// its grace (about 50 ms at 115200 baud: little time for a loaded machine to pause the device) and
// cancels it holding bytes. As on Windows, the cancelled read may report a count but leaves the read
// buffer as the read before filled it: no byte of that buffer may reach Received. What is shown is
// the line up to the last read that ended, then, after the next open, the line from where the
// closed handle stopped taking.
TEST_F(CloseUnderTraffic, AReadCancelledAtCloseLeavesNothingStaleToShow)
{
    ASSERT_TRUE(com_.Open(5));
    ASSERT_TRUE(com_.SetBaudRate(115200));
    PacedWriter writer(device_.MasterFd(), 1, 2ms);
    ASSERT_TRUE(PumpUntil([&] { return ReachedSize() > 0; }));
    com_.Close();
    const std::size_t reachedAtClose = ReachedSize();
    const std::size_t takenAtClose = counted_.portBytesRead;
    writer.Stop();
    ASSERT_LE(reachedAtClose, takenAtClose) << "more reached the link than was taken off the line";
    std::printf("%zu bytes taken off the line at close did not reach the link\n", takenAtClose - reachedAtClose);
    ASSERT_TRUE(com_.Open(5));
    const ByteString line = Stream(writer.Sent());
    const ByteString shown = line.substr(0, reachedAtClose) + line.substr(takenAtClose);
    ASSERT_TRUE(PumpUntil([&] { return receiver_.Joined().size() >= shown.size(); }));
    EXPECT_TRUE(receiver_.Joined() == shown) << "bytes shown that are not the line's, in its order";
}

}  // namespace
