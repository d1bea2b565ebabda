// The output queue: replies go out whole and in the order of their lines, however the writes are cut.
#include <string>

#include <gtest/gtest.h>

#include "Outbox.h"
#include "Sequence.h"

namespace {

// Writes everything pending, at most `writeSize` bytes at a time, as a line that takes that much per write would.
std::string WriteAll(sim::Outbox& outbox, std::size_t writeSize)
{
    std::string written;
    for (std::string_view pending; !(pending = outbox.Pending()).empty();) {
        const std::string_view taken = pending.substr(0, writeSize);
        written += taken;
        outbox.Consume(taken.size());
    }
    return written;
}

std::string DumpBytes(std::size_t count)
{
    std::string bytes(count, '\0');
    sim::FillDumpSequence(0, reinterpret_cast<unsigned char*>(bytes.data()), count);
    return bytes;
}

TEST(Outbox, IsEmptyWithoutLines)
{
    sim::Outbox outbox;
    EXPECT_TRUE(outbox.Pending().empty());
}

TEST(Outbox, AnswersLinesInOrderWithStreamsInBetween)
{
    const std::string expected = "OK\r\n" + DumpBytes(200'000) + "Hello" + "ERROR\r\n" + "x y";
    for (const std::size_t writeSize : {1u, 4095u, 1u << 20}) {
        sim::Outbox outbox;
        for (const char* line : {"AT", "DUMP 200000", "ECHO", "HELLO", "NOPE", "ECHO x y"})
            outbox.AddLine(line);
        EXPECT_EQ(WriteAll(outbox, writeSize), expected) << "write size " << writeSize;
        EXPECT_TRUE(outbox.Pending().empty());
    }
}

TEST(Outbox, LinesAddedWhileAStreamIsGoingOutWaitForIt)
{
    sim::Outbox outbox;
    outbox.AddLine("DUMP 100000");
    std::string written(outbox.Pending().substr(0, 10));
    outbox.Consume(10);
    outbox.AddLine("AT");
    written += WriteAll(outbox, 3000);
    EXPECT_EQ(written, DumpBytes(100'000) + "OK\r\n");
}

} // namespace
